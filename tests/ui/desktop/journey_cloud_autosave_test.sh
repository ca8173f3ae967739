#!/usr/bin/env bash
# A cloud document: the in-memory service's three documents are listed, an edit is autosaved
# after the pause, and the document opened again from the service shows it. The in-memory
# service lives as long as the program, so the reopening happens in the same run.
source "$(dirname "$0")/whole_program_helpers.sh"
# Rows of the documents dock and the second tab's close button, in the window.
welcome_y=88 notes_y=122 ideas_y=156

start_penlark
main_window '^Untitled-1 - Penlark$'

step "open a cloud document"
open_row $welcome_y
check "it opens in a tab of its own" test -n "$(wait_window '^Welcome Document - Penlark$')"
check "the editor takes the keys" editor_ready "$win" 300 150 '^Welcome Document - Penlark \*$'
wait_focus "$win"
xdotool key ctrl+Home End
xdotool type --delay 10 " Edited here."
check "the title marks the edit" test -n "$(wait_window '^Welcome Document - Penlark \*$')"
edited_at=$(date +%s)

step "the autosave"
check "starts after the pause" wait_log "$(status_line 'Autosaving Welcome Document\.\.\.')" 25
check "not before ten seconds" test $(($(date +%s) - edited_at)) -ge 9
check "and saves" wait_log "$(status_line 'Document Welcome Document saved\.')" 10
check "the title drops the mark" test -n "$(wait_window '^Welcome Document - Penlark$')"

step "close the tab and open the document again"
click_at "$win" 521 73
check "its tab closes" test -n "$(wait_window '^Untitled-1 - Penlark$')"
open_row $welcome_y
check "it opens again" test -n "$(wait_window '^Welcome Document - Penlark$')"
text=""
for _ in $(seq 1 20); do
  click_at "$win" 300 150
  text="$(editor_text)"
  [[ "$text" == *"Welcome to Varnex! Edited here."* ]] && break
  sleep 0.2
done
check "the service kept the edit (got \"${text:0:60}\")" \
  test "${text%%$'\n'*}" = "Welcome to Varnex! Edited here."

step "the other documents of the list"
open_row $notes_y
check "Sample Notes" test -n "$(wait_window '^Sample Notes - Penlark$')"
open_row $ideas_y
check "Project Ideas" test -n "$(wait_window '^Project Ideas - Penlark$')"

finish
