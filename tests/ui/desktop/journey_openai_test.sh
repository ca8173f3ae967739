#!/usr/bin/env bash
# OpenAI mode against a loopback stand-in of the Responses service: an address that is not the
# stand-in's stops the start; then a text action from the toolbar is answered, shown and
# accepted, and a chat question is answered after the model has read the document through a
# tool. The stand-in's record shows the key on every call and the tool's result going back.
# The stand-in program is named by PENLARK_OPENAI_STAND_IN.
source "$(dirname "$0")/whole_program_helpers.sh"
stand_in="$PENLARK_OPENAI_STAND_IN"
key="sk-journey-$$-not-a-real-key"
address_file="$PENLARK_TEST_HOME/openai.address"
record="$PENLARK_TEST_HOME/openai.record"
script="$PENLARK_TEST_HOME/openai.script"
typed="The cat sat on teh mat."
fixed="The cat sat on the mat."
question="What is this document about?"
answer="It is about a cat on a mat."

# The stand-in's answers to "/v1/responses", in order: the rewrite of the text action; for the
# question a call of the read tool, then the answer once its result has come back.
printf '%s\n' \
  "{\"message\": \"$fixed\"}" \
  '{"function_call": {"call_id": "call_read_1", "name": "get_text", "arguments": "{}"}}' \
  "{\"message\": \"$answer\"}" >"$script"
OPENAI_API_KEY="$key" "$stand_in" "$address_file" "$record" "$script" >>"$out" 2>&1 &
stand_in_pid=$!
trap 'kill "$stand_in_pid" 2>/dev/null' EXIT
check "the stand-in listens" poll 10 test -s "$address_file"
address="$(cat "$address_file")"
port="${address##*:}"
: >"$record"

# Starts the program in OpenAI mode over the fake cloud, with the key in its environment and the
# OpenAI address moved to the given one.
start_penlark_openai() {  # address
  OPENAI_API_KEY="$key" PENLARK_OPENAI_TEST_ADDRESS="$1" \
    "$bin" --fake-cloud --openai --log-level=debug --log-file "$log" >>"$out" 2>&1 &
  pid=$!
}
records() { grep -c "$1" "$record"; }
# The record has a line for the path whose body holds the fragment (fixed text, not a pattern).
recorded() {  # path fragment
  grep "^POST $1 " "$record" | grep -qF -- "$2"
}
# The chat log as the user sees it: selected with the mouse from its first line to below its
# last and read from the primary selection, which a middle click would paste; true once it
# holds the text.
chat_log=""
chat_log_holds() {
  eval "$(xdotool getwindowgeometry --shell "$win")"
  xdotool mousemove --window "$win" $((WIDTH - 215)) 95 mousedown 1 \
    mousemove --window "$win" $((WIDTH - 30)) $((HEIGHT - 230)) mouseup 1
  chat_log="$("$clipboard" selection)"
  [[ "$chat_log" == *"$1"* ]]
}

step "an address that is not this computer's loopback stops the start"
for refused in "http://localhost:$port" "https://127.0.0.1:$port" "http://127.0.0.1:$port/v1"; do
  code=0
  OPENAI_API_KEY="$key" PENLARK_OPENAI_TEST_ADDRESS="$refused" "$bin" --fake-cloud --openai \
    >"$PENLARK_TEST_HOME/refused.txt" 2>&1 || code=$?
  check "refused with exit code 1 (got $code)" test "$code" -eq 1
  check "with the reason" grep -qF "PENLARK_OPENAI_TEST_ADDRESS must be http://127.0.0.1:PORT" \
    "$PENLARK_TEST_HOME/refused.txt"
done
check "nothing reached the stand-in" test ! -s "$record"

step "started against the stand-in"
start_penlark_openai "$address"
main_window '^Untitled-1 - Penlark$'
check "the document opens a conversation with the key" poll 10 recorded /v1/conversations '{}'
check "the editor takes the keys" editor_ready "$win" 300 150 '^Untitled-1 - Penlark \*$'
xdotool type --delay 10 "$typed"

step "a text action from the toolbar, answered and accepted"
xdotool key Home shift+End
# The Check Grammar button of the Text Actions toolbar, then its Accept All and Reject All.
click_at "$win" 363 38
check "the action goes to the service with the selected text" \
  poll 10 recorded /v1/responses "$typed"
check "the answer replaces the line" poll 10 text_is "$fixed"
click_at "$win" 467 38
click_at "$win" 502 38
check "accepted: Reject All has nothing left to take back" text_is "$fixed"

step "a chat question answered after a tool call"
eval "$(xdotool getwindowgeometry --shell "$win")"
click_at "$win" $((WIDTH - 150)) $((HEIGHT - 140))
xdotool type --delay 10 "$question"
xdotool key Return
check "the question goes to the service" poll 10 recorded /v1/responses "\"content\":\"$question\""
check "the tool's result goes back with the accepted text" poll 10 recorded /v1/responses \
  "{\"type\":\"function_call_output\",\"call_id\":\"call_read_1\",\"output\":\"$fixed"
check "the answer shows in the chat log" poll 10 chat_log_holds "$answer"
check "under the question" eval '[[ "$chat_log" == *"$question"*"$answer"* ]]'

step "the key went with every call and nowhere into the program's output"
check "four calls, each with the key" test "$(records ' key=ok ')" -eq 4 -a "$(wc -l <"$record")" -eq 4
check "one conversation, named by each step" test "$(records '"conversation":"conv_1"')" -eq 3
check "the key is not in the log" eval '! grep -qF -- "$key" "$log"'
check "nor in the output" eval '! grep -qF -- "$key" "$out"'
finish
