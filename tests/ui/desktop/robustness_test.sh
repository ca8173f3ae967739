#!/usr/bin/env bash
# The robustness run: with a cloud document open and a text action's result on it, a few
# thousand random key presses, clicks, drags, wheel turns and menu choices go to the program's
# windows. It fails on a crash, a sanitizer report or a window that stops answering for five
# seconds, and ends by closing the program, which must exit 0.
#   robustness_test.sh <penlark> <screen_grab> <clipboard_text> <random_input>
# PENLARK_RANDOM_SEED repeats a run (the seed is printed), PENLARK_RANDOM_EVENTS sets its length.
source "$(dirname "$0")/whole_program_helpers.sh"
random_input="$(realpath "$4")"
# The program runs in its home, so a relative path it is given lands there.
bin="$(realpath "$bin")" grab="$(realpath "$grab")" clipboard="$(realpath "$clipboard")"
seed="${PENLARK_RANDOM_SEED:-31337}"
events="${PENLARK_RANDOM_EVENTS:-3000}"
# File dialogs get no random input (they could write or delete files anywhere): they are
# closed as soon as they show.
file_dialogs="$(title_re '^(Save file as|Save document|Open document|Select file to open|Select Icon)$')"
# A link the program opens goes to a stand-in for the desktop's opener that only records it.
mkdir -p "$PENLARK_TEST_HOME/bin"
opened="$PENLARK_TEST_HOME/opened.txt"
printf '#!/bin/sh\necho "$*" >>"%s"\nexit 1\n' "$opened" >"$PENLARK_TEST_HOME/bin/xdg-open"
chmod +x "$PENLARK_TEST_HOME/bin/xdg-open"
export PATH="$PENLARK_TEST_HOME/bin:$PATH"
unset BROWSER DEFAULT_BROWSER
cd "$PENLARK_TEST_HOME" || exit 1
# The display stays up between two runs of the program (a server without clients resets).
"$random_input" --hold &
holder=$!
trap 'kill "$holder"' EXIT
# A text action's fixed answer from the in-memory service.
answer="This is a fake ex-message response."
starts_with_answer() { [[ "$(editor_text)" == "$answer"* ]]; }

# Starts the program with the settings of a first start, opens the first cloud document and
# runs Check Grammar from the toolbar on its first line; the result stays on it, neither
# accepted nor rejected.
start_with_action() {
  rm -rf "$PENLARK_TEST_HOME/.config"
  start_penlark
  main_window '^Untitled-1 - Penlark$'
  xdotool mousemove --window "$win" 60 88 click --repeat 2 --delay 80 1
  check "a cloud document opens" test -n "$(wait_window '^Welcome Document - Penlark$')"
  check "its editor takes the keys" editor_ready "$win" 300 150 '^Welcome Document - Penlark \*$'
  xdotool key ctrl+Home shift+End
  click_at "$win" 363 38
  check "the action's result shows on the document" poll 10 starts_with_answer
}

# Prints the stacks of the program's threads, where a debugger is at hand.
show_stacks() {
  command -v gdb >/dev/null || return 0
  timeout 60 gdb -p "$pid" -batch -ex "thread apply all bt 30" 2>/dev/null | grep -E '^(#|Thread)'
}

# The main window (its title ends in the program's name, with the edit mark or without).
main_id() { xdotool search --onlyvisible --name ' - Penlark( \*)?( — Penlark)?$' 2>/dev/null | head -1; }
# Ends a drag that outlived its mouse button. A text field scrolling as the pointer left it with
# the button down goes on as if the button were held when its release went elsewhere, and starts
# a drag of its selection where the pointer is: the drag eats every key until Escape, and the
# field starts it again unless the drag began over the field itself. So the pointer rests on
# points across the window, and at each the drag is ended twice: the one started there stays
# ended once the field is under it.
end_drag() {  # window
  local X Y WIDTH HEIGHT SCREEN WINDOW x y
  eval "$(xdotool getwindowgeometry --shell "$1")"
  local steps=()
  for ((y = 30; y < HEIGHT; y += 60)); do
    for ((x = 40; x < WIDTH; x += 80)); do
      steps+=(mousemove --window "$1" "$x" "$y" sleep 0.15 key Escape sleep 0.15 key Escape)
    done
  done
  refocus "$1"
  xdotool "${steps[@]}"
}
# Ends the program whatever the random input left open: dialogs and menus closed, then the main
# window closed with Discard for what is unsaved (or the sign-in window closed).
end_program() {
  local id try
  for try in 1 2 3 4 5; do
    alive || break
    "$random_input" --pid "$pid" --settle
    id="$(main_id)"
    if [ -n "$id" ]; then
      # The first try as a user would; a drag left running ignores it.
      [ "$try" -eq 1 ] || end_drag "$id"
      # Control+Q, or the close button a window manager would give the window.
      if [ $((try % 2)) -eq 1 ]; then
        refocus "$id"
        xdotool key ctrl+q
      else
        "$random_input" --pid "$pid" --close
      fi
      id="$(wait_window '^Unsaved changes$' 3)"
      echo "closed the main window: ${id:+the save question, }$(xdotool getwindowfocus getwindowname 2>/dev/null) has the keys"
      if [ -n "$id" ]; then refocus "$id"; xdotool key Tab space; fi
    else
      id="$(find_window '^Login$')"
      [ -z "$id" ] || { refocus "$id"; xdotool key Escape; }
    fi
    poll 10 eval '! alive' && break
  done
}

echo "seed $seed, $events inputs (PENLARK_RANDOM_SEED=$seed repeats the run)"
start_with_action

step "random input"
left=$events restarts=0
while [ "$left" -gt 0 ]; do
  result="$("$random_input" --pid "$pid" --seed $((seed + restarts)) --events "$left" \
    --avoid "$file_dialogs")"
  code=$?
  sent="${result#sent }"
  left=$((left - ${sent:-0}))
  [ "$code" -eq 3 ] || break
  # The program ended (random input can reach Exit, Discard and the sign-in window's Exit):
  # it must have ended cleanly, and it starts again.
  if ! gone_within; then
    check "the program without a window ends" false
    show_stacks
    break
  fi
  wait "$pid"
  ended=$?
  pid=""
  check "the program ended by itself with exit code 0 (got $ended)" test "$ended" -eq 0
  [ "$ended" -eq 0 ] || break
  restarts=$((restarts + 1))
  echo "the program ended after $((events - left)) inputs; started again ($restarts) with seed $((seed + restarts))"
  check "it ends by itself rarely" test "$restarts" -le 10
  [ "$restarts" -le 10 ] || break
  start_with_action
done
check "every input was taken (exit $code of the random input, $((events - left)) sent)" test "$code" -eq 0
if [ "$code" -eq 2 ]; then
  show_stacks
  kill -9 "$pid"
  wait "$pid" 2>/dev/null
  pid=""
fi

step "the end"
if [ -n "$pid" ]; then
  end_program
  check "the program ends" eval '! alive'
  if alive; then
    echo "its windows, top first:"
    "$random_input" --pid "$pid" --list
    [ -z "${PENLARK_RENDER_DIR:-}" ] || "$grab" "$PENLARK_RENDER_DIR/robustness_end.png"
    kill -9 "$pid"
  fi
  wait "$pid"
  code=$?
  check "with exit code 0 (got $code)" test "$code" -eq 0
fi
check "no sanitizer report" eval \
  '! grep -E "ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|WARNING: AddressSanitizer" "$out"'
[ ! -f "$opened" ] || { echo "links opened:"; cat "$opened"; }
[ $fail -eq 0 ] || tail -60 "$out"
exit $fail
