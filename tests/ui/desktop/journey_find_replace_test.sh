#!/usr/bin/env bash
# Find and replace across a saved local document: Replace All changes every match on every
# line, one undo takes the whole replacement back, and the file holds what the user kept.
source "$(dirname "$0")/whole_program_helpers.sh"
file="$PENLARK_TEST_HOME/pets.txt"
before=$'The cat sat. A cat ran.\nThe cat slept, catlike.'
after=$'The dog sat. A dog ran.\nThe dog slept, doglike.'
save() {  # waits for the file's title without the edit mark
  click_at "$win" 300 150
  wait_focus "$win"
  xdotool key ctrl+s
  wait_window '^pets\.txt - Penlark$' >/dev/null
}

start_penlark
main_window '^Untitled-1 - Penlark$'

step "a saved document"
check "the editor takes the keys" editor_ready "$win" 300 150 '^Untitled-1 - Penlark \*$'
xdotool type --delay 10 "The cat sat. A cat ran."
xdotool key Return
xdotool type --delay 10 "The cat slept, catlike."
xdotool key ctrl+s
check "the save dialog opens" test -n "$(wait_dialog '^Save file as$')"
save_dialog_path "$file"
check "the title names the file" test -n "$(wait_window '^pets\.txt - Penlark$')"
check "which holds the text" holds "$before" "$file"

step "Replace All"
click_at "$win" 300 150
wait_focus "$win"
xdotool key ctrl+h
# The panel puts the keys in its replace field; the find field is before it.
xdotool key --delay 30 shift+Tab
xdotool type --delay 10 "cat"
xdotool key --delay 30 Tab
xdotool type --delay 10 "dog"
# Match Case, Match Whole Word, Previous, Next, Close, Replace, then Replace All.
for _ in 1 2 3 4 5 6 7; do xdotool key --delay 30 Tab; done
xdotool key space
check "the title marks the edit" test -n "$(wait_window '^pets\.txt - Penlark \*$')"
save
check "every match on every line is replaced" holds "$after" "$file"

step "undo"
click_at "$win" 300 150
wait_focus "$win"
xdotool key ctrl+z
check "the title marks the edit" test -n "$(wait_window '^pets\.txt - Penlark \*$')"
save
check "one undo takes the whole replacement back" holds "$before" "$file"

finish
