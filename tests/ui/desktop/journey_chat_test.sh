#!/usr/bin/env bash
# The chat of a cloud document: a question asked with read access is answered in the log, the
# log is shown again as it was after a switch to another document and back, and "Delete chat"
# (after a No that keeps it) leaves an empty chat that stays empty across a switch. The log is
# read as a user copies it: select all and copy in the log, then the clipboard.
source "$(dirname "$0")/whole_program_helpers.sh"
# Rows of the documents dock, and the Welcome Document tab behind Untitled-1.
welcome_y=88 notes_y=122 welcome_tab_x=442 tab_y=72
seeded=$'Hello, can you help me edit this document?\nOf course! I am your fake AI assistant. What would you like to do?'
question="What is this document about?"
answer="This is a fake ex-message response."
# The chat dock lies along the window's right edge: its log, the input under it with the
# access button and Send below, and "Delete chat" in its title bar.
w=0 h=0
dock_layout() { eval "$(xdotool getwindowgeometry --shell "$win")"; w=$WIDTH h=$HEIGHT; }
click_log() { click_at "$win" $((w - 150)) 200; }
click_input() { click_at "$win" $((w - 150)) $((h - 150)); }
# The log's text as the user copies it.
log_text() {
  click_log
  wait_focus "$win"
  xdotool key ctrl+a ctrl+c
  "$clipboard"
}
log_is() { [ "$(log_text)" = "$1" ]; }
# An empty log has nothing to copy, so the clipboard keeps the document's text copied before.
log_is_empty() {
  click_at "$win" 300 150
  wait_focus "$win"
  local text
  text="$(editor_text)"
  [ -n "$text" ] && log_is "$text"
}
# Checks that the log reads as given within a few seconds (a replay or an answer may be a turn
# of the loop away), or that it is empty; a failure shows what it reads.
expect_log() {  # description text
  if poll 3 log_is "$2"; then echo "ok   $1"; else
    echo "FAIL $1: the log reads \"$(log_text)\""
    fail=1
  fi
}
expect_empty_log() {  # description
  if poll 3 log_is_empty; then echo "ok   $1"; else
    echo "FAIL $1: the log reads \"$(log_text)\""
    fail=1
  fi
}

start_penlark
main_window '^Untitled-1 - Penlark$'
dock_layout

step "a cloud document with its chat"
open_row $welcome_y
check "it opens in a tab of its own" test -n "$(wait_window '^Welcome Document - Penlark$')"
expect_log "the log shows the stored chat" "$seeded"

step "a question with read access"
click_at "$win" $((w - 224)) $((h - 49))
check "the access button opens its menu" poll 5 has_program_popup
# No document access, then Read document.
xdotool key --delay 30 Down Down Return
check "which closes on the choice" poll 5 eval '! has_program_popup'
click_input
xdotool type --delay 10 "$question"
xdotool key Return
exchange="$seeded"$'\n'"$question"$'\n'"$answer"
expect_log "the answer appears under the question" "$exchange"

step "another document and back"
open_row $notes_y
check "Sample Notes opens" test -n "$(wait_window '^Sample Notes - Penlark$')"
expect_log "its log is its own chat" "$seeded"
click_at "$win" $welcome_tab_x $tab_y
check "back on Welcome Document" test -n "$(wait_window '^Welcome Document - Penlark$')"
expect_log "the log is replayed" "$exchange"

step "Delete chat"
click_at "$win" $((w - 37)) 69
check "asks first" test -n "$(wait_dialog '^Delete chat$')"
xdotool key Escape  # the box's No
check "No closes the question" wait_no_window '^Delete chat$'
expect_log "and keeps the chat" "$exchange"
click_at "$win" $((w - 37)) 69
check "asks again" test -n "$(wait_dialog '^Delete chat$')"
xdotool key y
check "Yes closes the question" wait_no_window '^Delete chat$'
expect_empty_log "the log is empty"

step "the empty chat across a switch"
open_row $notes_y
check "on Sample Notes" test -n "$(wait_window '^Sample Notes - Penlark$')"
expect_log "whose chat is kept" "$seeded"
click_at "$win" $welcome_tab_x $tab_y
check "back on Welcome Document" test -n "$(wait_window '^Welcome Document - Penlark$')"
expect_empty_log "the log stays empty"
click_input
xdotool type --delay 10 "$question"
xdotool key Return
expect_log "the new chat holds only what follows" "$question"$'\n'"$answer"

finish
