#!/usr/bin/env bash
# Two rewrites of a long local file in OpenAI mode against the loopback stand-in (named by
# PENLARK_OPENAI_STAND_IN): one over its last 4,000 lines, one over its first 1,000, each line a
# fragment. While the bar of the first 1,000 puts back each of its fragments, the window keeps
# answering: a _NET_WM_PING every 100 ms is answered within 250 ms. The other result's
# fragments stay, and so does its text.
#   journey_large_review_test.sh <penlark> <screen_grab> <clipboard_text> <random_input>
# The sizes suit the sanitized build: rejecting 1,000 fragments takes well under the limit
# there, while a view that moves a mark of every fragment of both results on each of the 2,000
# edits takes far longer.
source "$(dirname "$0")/whole_program_helpers.sh"
random_input="$4"
stand_in="$PENLARK_OPENAI_STAND_IN"
key="sk-journey-$$-not-a-real-key"
address_file="$PENLARK_TEST_HOME/openai.address"
record="$PENLARK_TEST_HOME/openai.record"
script="$PENLARK_TEST_HOME/openai.script"
file="$PENLARK_TEST_HOME/long.txt"
small=1000 lines=5000

# Lines from..to of the file, or of the answers: "other" becomes "lorem", and every fourth
# line loses its "gone".
text_lines() {  # from to answer|file
  awk -v from="$1" -v to="$2" -v answer="$([ "$3" = answer ] && echo 1 || echo 0)" 'BEGIN {
    for (i = from; i <= to; i++) {
      word = i % 4 == 0 ? (answer ? "" : " gone") : (answer ? " lorem" : " other")
      printf "line %d%s sed dolor magna elit amet%s", i, word, (i < to ? "\n" : "")
    }
  }'
}
# The text as a JSON string's content, its line feeds escaped.
json_text() { awk '{ printf "%s%s", (NR > 1 ? "\\n" : ""), $0 }'; }
text_lines 1 "$lines" file >"$file"
first_old="$(text_lines 1 "$small" file)"
rest_new="$(text_lines $((small + 1)) "$lines" answer)"
# The stand-in's answers: the first lines with the line break that ends their selection, then
# the last ones rewritten.
{
  printf '{"message": "%s\\n"}\n' "$(text_lines 1 "$small" answer | json_text)"
  printf '{"message": "%s"}\n' "$(text_lines $((small + 1)) "$lines" answer | json_text)"
} >"$script"
OPENAI_API_KEY="$key" "$stand_in" "$address_file" "$record" "$script" >>"$out" 2>&1 &
stand_in_pid=$!
trap 'kill "$stand_in_pid" 2>/dev/null' EXIT
check "the stand-in listens" poll 10 test -s "$address_file"

OPENAI_API_KEY="$key" PENLARK_OPENAI_TEST_ADDRESS="$(cat "$address_file")" \
  "$bin" --fake-cloud --openai --log-level=debug --log-file "$log" >>"$out" 2>&1 &
pid=$!
main_window '^Untitled-1 - Penlark$'

step "the file opened and rewritten in two parts"
menu_pick $file_menu_x 2
dialog="$(wait_dialog '^Select file to open$')"
check "the open dialog shows" test -n "$dialog"
save_dialog_path "$file"
main_window '^long\.txt - Penlark$'
# The first lines with the line break after them (Ctrl+Home goes to the start of the line
# here), and the Check Grammar button of the Text Actions toolbar.
click_at "$win" 300 150
xdotool key Prior Prior Home
xdotool key --repeat "$small" --delay 1 shift+Down
click_at "$win" 363 38
check "the answer for the first lines shows" poll 60 text_is \
  "$(text_lines 1 "$small" answer)"$'\n'"$(text_lines $((small + 1)) "$lines" file)"
# The rest, selected from the end of the text (where the check above left the caret) up.
xdotool key End
xdotool key --repeat $((lines - small - 1)) --delay 1 shift+Up
xdotool key shift+Home
click_at "$win" 363 38
check "the answer for the last lines shows" poll 60 text_is "$(text_lines 1 "$lines" answer)"

step "the first result's Reject all puts back each of its fragments while the window answers"
# Back to the top a page at a time: the bar follows.
xdotool key --repeat $((lines / 20)) --delay 1 Prior
watch="$PENLARK_TEST_HOME/watch.txt"
"$random_input" --pid "$pid" --watch 6000 --within 250 >"$watch" 2>&1 &
watcher=$!
check "the pings are answered" poll 30 grep -q watching "$watch"
# The bar's Reject all, above the first line.
click_at "$win" 360 113
wait "$watcher"
code=$?
check "every ping answered within 250 ms (exit code $code: $(tr '\n' ' ' <"$watch"))" \
  test "$code" -eq 0
check "the first lines are back, the last ones keep their answer" \
  poll 20 text_is "$first_old"$'\n'"$rest_new"
finish
