#!/usr/bin/env bash
# An insert action made in "New action" and run from the Text Actions menu at the caret: its
# result waits in its bar, Reject takes it out again, Accept keeps it, and the saved file holds
# it where the caret was.
source "$(dirname "$0")/whole_program_helpers.sh"
source "$(dirname "$0")/text_action_helpers.sh"
file="$PENLARK_TEST_HOME/letter.txt"
answer="This is a fake ex-message response."
before="Dear Sam,"$'\n\n'"Best wishes."
after="Dear Sam,"$'\n'"$answer"$'\n'"Best wishes."
# The caret on the empty second line: a click below the text puts it at the end, one line up.
caret_on_empty_line() {
  click_at "$win" 300 400
  wait_focus "$win"
  xdotool key Up
}
# With no selection the actions that rewrite one are disabled in the menu: the first entry the
# keys reach is the insert action.
run_first_enabled_action() { text_actions_menu; xdotool key Return; }
# The result's bar stands above the inserted line: its Accept, then its Reject.
bar_accept() { click_at "$win" 327 128; }
bar_reject() { click_at "$win" 361 128; }

start_penlark
main_window '^Untitled-1 - Penlark$'
check "the editor takes the keys" editor_ready "$win" 300 150 '^Untitled-1 - Penlark \*$'
xdotool type --delay 10 "Dear Sam,"
xdotool key Return Return
xdotool type --delay 10 "Best wishes."

step "an insert action made in New action"
open_new_action
# The name field has the keys; Tab goes on to the type, whose second entry inserts, and to the
# prompt; Shift+Tab back to the name, where Return is Ok.
xdotool type --delay 10 "Add Greeting"
xdotool key --delay 30 Tab Down Tab Tab Tab Tab
xdotool type --delay 10 "Write a greeting"
xdotool key --delay 30 shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab Return
check "Ok saves it and closes the dialog" wait_no_window '^New action$'

step "run at the caret from the menu, then rejected from its bar"
caret_on_empty_line
run_first_enabled_action
check "the result is put in at the caret" poll 10 text_is "$after"
bar_reject
check "Reject takes it out again" poll 5 text_is "$before"

step "run again and accepted from its bar"
caret_on_empty_line
run_first_enabled_action
check "the result is put in again" poll 10 text_is "$after"
bar_accept
# Once accepted it is the user's text: Reject All (the toolbar's) finds no result to take out.
reject_all_from_toolbar
check "Accept keeps it, Reject All leaves it" text_is "$after"
xdotool key ctrl+z
check "one undo takes the insertion back" text_is "$before"
xdotool key ctrl+shift+z
check "and redo brings it again" text_is "$after"

step "saved"
xdotool key ctrl+s
check "the save dialog opens" test -n "$(wait_dialog '^Save file as$')"
save_dialog_path "$file"
check "the title names the file" test -n "$(wait_window '^letter\.txt - Penlark$')"
check "the file holds the inserted line at the caret" holds "$after" "$file"
finish
