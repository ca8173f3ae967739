#!/usr/bin/env bash
# A rewrite of a whole local file that differs from it in thousands of fragments, in OpenAI
# mode against the loopback stand-in (named by PENLARK_OPENAI_STAND_IN): while Reject All puts
# back every fragment the window keeps answering, a _NET_WM_PING every 100 ms answered within
# 250 ms, and the file's own text is back.
#   journey_large_review_test.sh <penlark> <screen_grab> <clipboard_text> <random_input>
# The file is 4,000 lines (about 180 KB) with a fragment on each: a size whose Reject All takes
# well under the limit in the sanitized build, while one that costs a pass over every fragment
# for each fragment it puts back takes seconds there.
source "$(dirname "$0")/whole_program_helpers.sh"
source "$(dirname "$0")/text_action_helpers.sh"
random_input="$4"
stand_in="$PENLARK_OPENAI_STAND_IN"
key="sk-journey-$$-not-a-real-key"
address_file="$PENLARK_TEST_HOME/openai.address"
record="$PENLARK_TEST_HOME/openai.record"
script="$PENLARK_TEST_HOME/openai.script"
file="$PENLARK_TEST_HOME/long.txt"
lines=4000

# Line i of the file, and of the answer: "other" becomes "lorem", and every fourth line loses
# its "gone".
text_lines() {  # answer|file
  awk -v n="$lines" -v answer="$([ "$1" = answer ] && echo 1 || echo 0)" 'BEGIN {
    for (i = 1; i <= n; i++) {
      word = i % 4 == 0 ? (answer ? "" : " gone") : (answer ? " lorem" : " other")
      printf "line %d%s sed dolor magna elit amet%s", i, word, (i < n ? "\n" : "")
    }
  }'
}
text_lines file >"$file"
old="$(cat "$file")"
answer="$(text_lines answer)"
# The stand-in's one answer: the rewritten text, its line feeds escaped for JSON.
printf '{"message": "%s"}\n' "$(text_lines answer | awk '{ printf "%s%s", (NR > 1 ? "\\n" : ""), $0 }')" \
  >"$script"
OPENAI_API_KEY="$key" "$stand_in" "$address_file" "$record" "$script" >>"$out" 2>&1 &
stand_in_pid=$!
trap 'kill "$stand_in_pid" 2>/dev/null' EXIT
check "the stand-in listens" poll 10 test -s "$address_file"

OPENAI_API_KEY="$key" PENLARK_OPENAI_TEST_ADDRESS="$(cat "$address_file")" \
  "$bin" --fake-cloud --openai --log-level=debug --log-file "$log" >>"$out" 2>&1 &
pid=$!
main_window '^Untitled-1 - Penlark$'

step "the file opened and rewritten whole"
menu_pick $file_menu_x 2
dialog="$(wait_dialog '^Select file to open$')"
check "the open dialog shows" test -n "$dialog"
save_dialog_path "$file"
main_window '^long\.txt - Penlark$'
click_at "$win" 300 150
xdotool key ctrl+a
# The Check Grammar button of the Text Actions toolbar.
click_at "$win" 363 38
check "the answer shows, as fragments over the file's text" poll 60 text_is "$answer"

step "Reject All puts back every fragment while the window answers"
"$random_input" --pid "$pid" --watch 4000 --within 250 >"$PENLARK_TEST_HOME/watch.txt" 2>&1 &
watcher=$!
reject_all_from_toolbar
wait "$watcher"
code=$?
check "every ping answered within 250 ms (exit code $code: $(tr '\n' ' ' <"$PENLARK_TEST_HOME/watch.txt"))" \
  test "$code" -eq 0
check "the file's text is back" poll 20 text_is "$old"
finish
