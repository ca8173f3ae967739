# Shared by the whole-program journeys through the user's text actions, sourced after
# whole_program_helpers.sh.
edit_menu_x=55
text_is() { [ "$(editor_text)" = "$1" ]; }
# Menus, their submenus and tooltips are windows titled by the program's name alone.
popup_count() { xdotool search --onlyvisible --name '^Penlark$' 2>/dev/null | wc -l; }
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
# From the first enabled entry, Up wraps to the last, "Edit Actions...", and the next is
# "New Action...".
new_action_from_menu() {
  text_actions_menu
  xdotool key --delay 50 Up Up Return
}
# The toolbar's Reject All, enabled only while a result waits.
reject_all_from_toolbar() { click_at "$win" 501 38; }
