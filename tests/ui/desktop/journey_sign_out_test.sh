#!/usr/bin/env bash
# Signing out with an unsaved local edit: the save question comes first, Cancel keeps the
# session, Discard signs out to the sign-in dialog, and signing in again brings the window back.
source "$(dirname "$0")/whole_program_helpers.sh"

start_penlark
main_window '^Untitled-1 - Penlark$'

step "an unsaved local edit"
check "the editor takes the keys" editor_ready "$win" 300 150 '^Untitled-1 - Penlark \*$'
xdotool type --delay 10 "Not saved yet."
check "the title marks the edit" test -n "$(wait_window '^Untitled-1 - Penlark \*$')"

step "Logout, then Cancel"
menu_pick $account_menu_x 2
box="$(wait_dialog '^Unsaved changes$')"
check "the save question comes first" test -n "$box"
check "before any sign-out" no_window '^Login$'
xdotool key Escape
check "Cancel closes the question" wait_no_window '^Unsaved changes$'
check "and keeps the session and the edit" test -n "$(wait_window '^Untitled-1 - Penlark \*$' 2)"
check "with no sign-in dialog" no_window '^Login$'
check "and the program" alive

step "Logout, then Discard"
click_at "$win" 300 150
menu_pick $account_menu_x 2
box="$(wait_dialog '^Unsaved changes$')"
check "the question comes again" test -n "$box"
# Save All has the focus; Discard is the next button.
xdotool key Tab space
login="$(wait_dialog '^Login$')"
check "Discard signs out to the sign-in dialog" test -n "$login"
check "the main window goes" wait_no_window '^Untitled-1 - Penlark'

step "sign in again"
type_sign_in "$login" "writer@example.com" "any password"
main_window '^Untitled-1 - Penlark$'
check "the sign-in dialog goes" wait_no_window '^Login$'
check "the documents are loaded again" poll 10 log_count_at_least 'Document list loaded' 2

finish
