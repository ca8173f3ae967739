#!/usr/bin/env bash
# A writer's local file: a new document with two paragraphs saved to a path, edited and saved
# again; Save As onto a file that exists asks before it replaces it. A file that starts with a
# byte-order mark keeps it, in front of what is typed at its start.
source "$(dirname "$0")/whole_program_helpers.sh"
notes="$PENLARK_TEST_HOME/notes.txt" other="$PENLARK_TEST_HOME/other.txt"
printf 'kept as it was\n' >"$other"
both=$'The first paragraph.\nThe second one.'
longer=$'The first paragraph.\nThe second one. Now longer.'
# The file holds the text with a single line break, the one between its two lines.
holds() { [ "$(cat "$2")" = "$1" ] && [ "$(wc -l <"$2")" -eq 1 ]; }
# File > Save As... with the other file's path; sets dialog and box (the question on top).
save_as_onto_other() {  # what-the-question-check-says
  menu_pick $file_menu_x 5
  dialog="$(wait_dialog '^Save file as$')"
  check "the save dialog opens" test -n "$dialog"
  save_dialog_path "$other"
  box="$(wait_other_dialog '^Save file as$' "$dialog")"
  check "$1" test -n "$box"
}

start_penlark
main_window '^Untitled-1 - Penlark$'

step "two paragraphs in a new document"
check "the editor takes the keys" editor_ready "$win" 300 150 '^Untitled-1 - Penlark \*$'
xdotool type --delay 10 "The first paragraph."
xdotool key Return
xdotool type --delay 10 "The second one."

step "the first save asks where"
xdotool key ctrl+s
dialog="$(wait_dialog '^Save file as$')"
check "the save dialog opens" test -n "$dialog"
save_dialog_path "$notes"
check "the title names the file" test -n "$(wait_window '^notes\.txt - Penlark$')"
check "and so does the status bar" wait_log "$(status_line 'Document notes\.txt saved\.')"
check "the file holds both paragraphs on their lines" holds "$both" "$notes"

step "an edit and Save"
click_at "$win" 300 150
wait_focus "$win"
# End goes to the end of the line only.
xdotool key ctrl+Home Down End
xdotool type --delay 10 " Now longer."
check "the title marks the edit" test -n "$(wait_window '^notes\.txt - Penlark \*$')"
xdotool key ctrl+s
check "Save keeps the name" test -n "$(wait_window '^notes\.txt - Penlark$')"
check "the status bar names the file" wait_log "$(status_line 'Saving notes\.txt\.\.\.')"
check "and writes the edit in place" holds "$longer" "$notes"

step "Save As onto a file that exists"
save_as_onto_other "it asks before it replaces the file"
xdotool key Escape
check "No leaves the dialog open" windows_become '^Save file as$' 1
check "and the file as it was" holds 'kept as it was' "$other"
refocus "$dialog"
xdotool key Escape
check "Cancel closes the dialog" wait_no_window '^Save file as$'
check "the document keeps its file" test -n "$(wait_window '^notes\.txt - Penlark$')"

step "Save As onto it again, and Yes"
click_at "$win" 300 150
save_as_onto_other "it asks again"
xdotool key y
check "Yes closes the dialog" wait_no_window '^Save file as$'
check "the title names the new file" test -n "$(wait_window '^other\.txt - Penlark$')"
check "which holds the text" holds "$longer" "$other"
check "and the first file is unchanged" holds "$longer" "$notes"

step "a file with a byte-order mark: typed at its start, saved with the mark"
marked="$PENLARK_TEST_HOME/marked.txt"
printf '\xef\xbb\xbfmarked\n' >"$marked"
click_at "$win" 300 150
xdotool key ctrl+o
dialog="$(wait_dialog '^Select file to open$')"
check "the open dialog opens" test -n "$dialog"
save_dialog_path "$marked"
check "the file opens in a tab" test -n "$(wait_window '^marked\.txt - Penlark$')"
check "the editor takes the keys" editor_ready "$win" 300 150 '^marked\.txt - Penlark \*$'
# Under load the probe can be typed more than once before its title shows: undo to the file's
# own text, which the clean title marks, before typing at its start.
back_to_the_file() {
  for _ in $(seq 1 10); do
    [ -n "$(wait_window '^marked\.txt - Penlark$' 1)" ] && return 0
    xdotool key ctrl+z
  done
  return 1
}
check "undo brings back the file's text" back_to_the_file
xdotool key ctrl+Home
xdotool type --delay 10 "A"
xdotool key ctrl+s
check "Save keeps the name" test -n "$(wait_window '^marked\.txt - Penlark$')"
# The title alone can be clean before the save: the probe's BackSpace already made it so.
marked_text() { cmp -s "$marked" <(printf '\xef\xbb\xbfAmarked\n'); }
check "the mark comes first, then the text" poll 10 marked_text

finish
