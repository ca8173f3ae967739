# Shared by the whole-program journeys through the user's text actions, sourced after
# whole_program_helpers.sh.
edit_menu_x=55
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
  sign_in_from_dialog "signing out shows the sign-in dialog" "writer@example.com" "any password"
  check "signing in again closes the sign-in dialog" wait_no_window '^Login$'
}

# ---- An action of the user's own, with an icon, the shortcut Ctrl+Shift+Y and a toolbar entry
# Its place in the Text Actions toolbar, after the three built-in ones; once it is hidden,
# Accept All stands there.
own_entry_x=462
# Makes it in New action, or the test ends here.
make_own_action() {  # name prompt icon-file
  open_new_action
  # Name; past the type, the access and the icon upload to the shortcut; on to the prompt;
  # back past the shortcut to the upload, whose file dialog picks the icon.
  xdotool type --delay 10 "$1"
  xdotool key --delay 30 Tab Tab Tab Tab ctrl+shift+y Tab
  xdotool type --delay 10 "$2"
  xdotool key --delay 30 shift+Tab shift+Tab space
  local picker
  picker="$(wait_dialog '^Select Icon$')"
  check "the icon upload asks for a file" test -n "$picker"
  [ -n "$picker" ] || finish
  save_dialog_path "$3"
  check "the file dialog closes" wait_no_window '^Select Icon$'
  # Where the keys are once the file dialog has gone is the window system's choice: a click
  # into the name field at the top, where Return is Ok.
  eval "$(xdotool getwindowgeometry --shell "$dialog")"
  click_at "$dialog" $((WIDTH / 2)) 35
  wait_focus "$dialog"
  xdotool key Return
  check "Ok saves it and closes the dialog" wait_no_window '^New action$'
}
# A fresh line of the text given in the editor, selected, and the shortcut pressed on it.
own_shortcut_on() {  # text
  click_at "$win" 300 150
  wait_focus "$win"
  xdotool key ctrl+a
  xdotool type --delay 10 "$1"
  xdotool key Home shift+End ctrl+shift+y
}
# A right-click on the toolbar entry opens its menu, or nothing where a fixed entry stands.
own_entry_menu() { xdotool mousemove --window "$win" "$own_entry_x" 38 click 3; }
no_own_entry_menu() {
  own_entry_menu
  if poll 2 popups_at_least 1; then xdotool key Escape; return 1; fi
}
# Removes the fourth action of the list in Edit Actions and saves the list with Ok, or the test
# ends here.
remove_fourth_action() {
  text_actions_menu
  xdotool key --delay 50 Up Return
  local edit
  edit="$(wait_dialog '^Edit Actions$')"
  check "Edit Actions... opens its dialog" test -n "$edit"
  [ -n "$edit" ] || finish
  # The list's fourth row, its Remove button below, and Ok (by the dialog's size).
  eval "$(xdotool getwindowgeometry --shell "$edit")"
  click_at "$edit" 61 103
  click_at "$edit" 85 465
  click_at "$edit" $((WIDTH - 143)) $((HEIGHT - 24))
  check "Ok saves the list and closes the dialog" wait_no_window '^Edit Actions$'
}
