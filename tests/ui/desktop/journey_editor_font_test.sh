#!/usr/bin/env bash
# The editor font chosen in Settings: both open editors take it at once, the settings file keeps
# it, and the program started again opens its editor in it.
source "$(dirname "$0")/whole_program_helpers.sh"
conf="$XDG_CONFIG_HOME/Quorlan Labs/penlark.conf"
font_line='\[ui\.editor\] \[debug\].* Editor font: .* 23pt$'
# The font is stored as a Qt font value: after the family comes its point size, a big-endian
# double, which for 23 the settings file writes as @7 and six escaped zero bytes.
stored() { grep -A3 '^\[editor\]$' "$conf" | grep -E '^font=@Variant\(' | grep -Fq '@7\0\0\0\0\0\0'; }
tools_menu_x=140

start_penlark
main_window '^Untitled-1 - Penlark$'
check "the editor takes the keys" editor_ready "$win" 300 150 '^Untitled-1 - Penlark \*$'
xdotool key ctrl+n
main_window '^Untitled-2 - Penlark$'
check "a second editor shows" test -n "$win"
check "no editor has the new font yet" test "$(log_count "$font_line")" -eq 0

step "the font in Settings"
menu_pick "$tools_menu_x" 1
dialog="$(wait_dialog '^Settings$')"
check "Settings opens" test -n "$dialog"
[ -n "$dialog" ] || finish
click_at "$dialog" 108 24      # the Editor tab
click_at "$dialog" 74 145      # Select...
fonts="$(wait_dialog '^Select Font$')"
check "the font dialog opens" test -n "$fonts"
[ -n "$fonts" ] || finish
# Alt+S goes to the size field; Return takes the dialog's default button, OK.
xdotool key --delay 30 alt+s ctrl+a
xdotool type --delay 20 "23"
xdotool key Return
check "the font dialog closes" wait_no_window '^Select Font$'
click_at "$dialog" 421 554     # OK
check "Settings closes" wait_no_window '^Settings$'
check "both open editors take the font" poll 10 log_count_at_least "$font_line" 2
check "the settings file keeps it" poll 10 stored

step "quit with Discard, and start again"
click_at "$win" 500 300
wait_focus "$win"
xdotool key ctrl+q
box="$(wait_dialog '^Unsaved changes$')"
check "the unsaved edit is asked about" test -n "$box"
xdotool key Tab space   # Discard
check "the program ends" gone_within
wait "$pid"
code=$?
check "with exit code 0 (got $code)" test "$code" -eq 0
pid=""
log="$PENLARK_TEST_HOME/penlark-again.log"
start_penlark
main_window '^Untitled-1 - Penlark$'
check "its editor opens in the kept font" wait_log "$font_line" 10
check "the settings file still holds it" stored

finish
