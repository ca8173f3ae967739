# Shared by the whole-program journeys through the user's text actions, sourced after
# whole_program_helpers.sh.
edit_menu_x=55
text_is() { [ "$(editor_text)" = "$1" ]; }
# Menus, their submenus and tooltips are windows titled by the program's name alone (a name
# search does not find them: their names are read one by one).
popup_count() {
  local w n=0
  for w in $(xdotool search --onlyvisible --name "" 2>/dev/null); do
    [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "Penlark" ] && n=$((n + 1))
  done
  echo "$n"
}
popups_at_least() { [ "$(popup_count)" -ge "$1" ]; }
wait_popups() { poll 5 popups_at_least "$1"; }
# Opens Edit, goes to its last entry (the keys wrap around), the Text Actions submenu, and opens
# it with its first enabled entry active.
text_actions_menu() {
  click_at "$win" "$edit_menu_x" 8
  wait_popups 1
  xdotool key Up Right
  wait_popups 2
}
# Opens "New action" from the menu and sets dialog to it, or the test ends here. From the first
# enabled entry Up wraps to the last, "Edit Actions...", and the next is "New Action...".
dialog=""
open_new_action() {
  text_actions_menu
  xdotool key --delay 50 Up Up Return
  dialog="$(wait_dialog '^New action$')"
  check "New Action... opens its dialog" test -n "$dialog"
  [ -n "$dialog" ] || finish
}
# The toolbar's Reject All, enabled only while a result waits.
reject_all_from_toolbar() { click_at "$win" 501 38; }
# Signs out through the Account menu, discarding what is unsaved, and in again; sets win to the
# new main window. Signing in loads the user's actions from the service again.
sign_out_and_in() {
  click_at "$win" 300 150
  wait_focus "$win"
  menu_pick "$account_menu_x" 2
  if [ -n "$(wait_dialog '^Unsaved changes$' 5)" ]; then xdotool key Tab space; fi
  local login
  login="$(wait_dialog '^Login$')"
  check "signing out shows the sign-in dialog" test -n "$login"
  [ -n "$login" ] || finish
  # The e-mail and password fields, by a click (the Google button comes first in the tab order).
  click_at "$login" 122 196
  xdotool type --delay 10 "writer@example.com"
  click_at "$login" 109 242
  xdotool type --delay 10 "any password"
  xdotool key Return
  main_window '^Untitled-1 - Penlark$'
  check "signing in again closes the sign-in dialog" wait_no_window '^Login$'
}
