#!/usr/bin/env bash
# An action made in "New action" with an icon and a shortcut runs by its shortcut on a
# selection, is hidden from the toolbar and then deleted; each dialog closes only once the
# service has taken the change. Signing out and in again loads the actions from the service
# anew: the fake service keeps no user settings (and a new start of the program none at all),
# so it gives back its own seeded actions, and nothing of the deleted one may come back.
source "$(dirname "$0")/whole_program_helpers.sh"
source "$(dirname "$0")/text_action_helpers.sh"
icon="$PENLARK_TEST_HOME/star.svg"
printf '%s\n' '<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">' \
  '<path fill="#c03000" d="M12 2l3 7h7l-6 5 2 8-6-5-6 5 2-8-6-5h7z"/></svg>' >"$icon"
line="make me loud"
answer="This is a fake ex-message response."
# The action's place in the Text Actions toolbar, after the three seeded ones; once it is
# hidden, Accept All stands there.
toolbar_entry_x=462
# A fresh line, selected, and the action's shortcut pressed on it.
shortcut_on_fresh_line() {
  click_at "$win" 300 150
  wait_focus "$win"
  xdotool key ctrl+a
  xdotool type --delay 10 "$line"
  xdotool key Home shift+End ctrl+shift+y
}
changed() { ! text_is "$line"; }
# The shortcut rewrites the line, or (the action gone) leaves it as it is for three seconds.
shortcut_runs() { shortcut_on_fresh_line; poll 10 text_is "$answer"; }
shortcut_does_nothing() { shortcut_on_fresh_line; ! poll 3 changed; }
# A right-click on the toolbar entry opens its menu, or nothing where a fixed entry stands.
entry_menu() { xdotool mousemove --window "$win" "$toolbar_entry_x" 38 click 3; }
no_entry_menu() {
  entry_menu
  if poll 2 popups_at_least 1; then xdotool key Escape; return 1; fi
}

start_penlark
main_window '^Untitled-1 - Penlark$'
check "the editor takes the keys" editor_ready "$win" 300 150 '^Untitled-1 - Penlark \*$'

step "an action with an icon and a shortcut made in New action"
open_new_action
# Name; past the type, the access and the icon upload to the shortcut; on to the prompt; back
# past the shortcut to the upload, whose file dialog picks the icon.
xdotool type --delay 10 "Shout"
xdotool key --delay 30 Tab Tab Tab Tab ctrl+shift+y Tab
xdotool type --delay 10 "Make it loud"
xdotool key --delay 30 shift+Tab shift+Tab space
picker="$(wait_dialog '^Select Icon$')"
check "the icon upload asks for a file" test -n "$picker"
[ -n "$picker" ] || finish
save_dialog_path "$icon"
check "the file dialog closes" wait_no_window '^Select Icon$'
# Where the keys are once the file dialog has gone is the window system's choice: a click into
# the name field at the top, where Return is Ok.
eval "$(xdotool getwindowgeometry --shell "$dialog")"
click_at "$dialog" $((WIDTH / 2)) 35
wait_focus "$dialog"
xdotool key Return
check "Ok saves it and closes the dialog" wait_no_window '^New action$'
check "its shortcut runs it on a selection" shortcut_runs
entry_menu
check "its toolbar entry has a menu" wait_popups 1

step "hidden from the toolbar"
# The entry's menu: Edit Action..., Delete Action, Hide Action; Up wraps to the last.
xdotool key --delay 50 Up Return
check "the change is saved" wait_no_window '^Update action$'
check "the toolbar entry is gone" no_entry_menu
check "the shortcut still runs it" shortcut_runs

step "deleted in Edit Actions"
text_actions_menu
xdotool key --delay 50 Up Return
edit="$(wait_dialog '^Edit Actions$')"
check "Edit Actions... opens its dialog" test -n "$edit"
[ -n "$edit" ] || finish
# The list's fourth row, its Remove button below, and Ok (by the dialog's size).
eval "$(xdotool getwindowgeometry --shell "$edit")"
click_at "$edit" 61 103
click_at "$edit" 85 465
click_at "$edit" $((WIDTH - 143)) $((HEIGHT - 24))
check "Ok saves the list and closes the dialog" wait_no_window '^Edit Actions$'
check "the shortcut does nothing any more" shortcut_does_nothing

step "signed out and in: the actions loaded from the service again"
sign_out_and_in
check "the shortcut does nothing" shortcut_does_nothing
check "nothing is in the toolbar in its place" no_entry_menu

finish
