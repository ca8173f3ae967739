#!/usr/bin/env bash
# A rewrite from the Text Actions toolbar: a selected line is checked, one result is accepted
# from its fragment's tooltip and another rejected from its bar; undo and redo step through
# them, and the saved file holds what the user kept.
source "$(dirname "$0")/whole_program_helpers.sh"
file="$PENLARK_TEST_HOME/grammar.txt"
first="The cat sat on teh mat."
second="Dogs bark loud."
answer="This is a fake ex-message response."
# The Check Grammar button of the Text Actions toolbar.
check_grammar() { click_at "$win" 363 38; }
# A fragment's tooltip is a window of its own titled by the program's name alone.
tooltip() { program_popup; }
has_tooltip() { has_program_popup; }
# Hovers a result's line (the result may still be on its way) until its tooltip shows; prints it.
hover_fragment() {  # y
  local tip=""
  for _ in $(seq 1 10); do
    xdotool mousemove --window "$win" 400 "$1" sleep 0.2 mousemove --window "$win" 410 "$1"
    poll 2 has_tooltip && tip="$(tooltip)" && break
  done
  echo "$tip"
}

start_penlark
main_window '^Untitled-1 - Penlark$'
check "the editor takes the keys" editor_ready "$win" 300 150 '^Untitled-1 - Penlark \*$'
xdotool type --delay 10 "$first"
xdotool key Return
xdotool type --delay 10 "$second"

step "the second line checked and accepted from its tooltip"
xdotool key ctrl+End shift+Home
check_grammar
tip="$(hover_fragment 160)"
check "hovering the fragment shows its tooltip" test -n "$tip"
# The tooltip's Accept, under the struck-out text it would replace.
[ -z "$tip" ] || click_at "$tip" 20 41
check "the tooltip closes" poll 5 eval '! has_tooltip'

step "the first line checked and rejected from its bar"
click_at "$win" 300 300
xdotool key ctrl+Home shift+End
check_grammar
# The bar's Reject all, above the line, once the result is there (bounded tries).
kept=1
for _ in $(seq 1 10); do
  click_at "$win" 360 113
  poll 1 text_is "$first"$'\n'"$answer" && kept=0 && break
done
check "the kept text" test "$kept" -eq 0

step "undo and redo"
# The rejected result leaves a step of its own that changes no text: undo until the accepted
# line goes (a few steps at most), then redo as many (Ctrl+Shift+Z: this platform gives Redo no Ctrl+Y).
undos=0
for _ in 1 2 3; do
  xdotool key ctrl+z
  undos=$((undos + 1))
  text_is "$first"$'\n'"$answer" || break
done
check "undo takes the accepted line back" text_is "$first"$'\n'"$second"
for _ in $(seq 1 "$undos"); do xdotool key ctrl+shift+z; done
check "redo brings it again" text_is "$first"$'\n'"$answer"

step "saved"
xdotool key ctrl+s
check "the save dialog opens" test -n "$(wait_dialog '^Save file as$')"
save_dialog_path "$file"
check "the title names the file" test -n "$(wait_window '^grammar\.txt - Penlark$')"
check "the file holds what was kept" holds "$first"$'\n'"$answer" "$file"
finish
