#!/usr/bin/env bash
# A new user of the loopback cloud service gets the built-in text actions with their shortcuts:
# Ctrl+G runs Check Grammar on the selection, answered by the loopback OpenAI stand-in, and
# Ctrl+G without a selection runs nothing.
#   journey_grammar_shortcut_test.sh <penlark> <screen_grab> <clipboard_text> <cloud_test_service>
# The OpenAI stand-in program is named by PENLARK_OPENAI_STAND_IN.
source "$(dirname "$0")/whole_program_helpers.sh"
source "$(dirname "$0")/cloud_service_helpers.sh"
email="new.writer@example.com" password="a long enough password"
key="sk-journey-$$-not-a-real-key"
address_file="$PENLARK_TEST_HOME/openai.address"
record="$PENLARK_TEST_HOME/openai.record"
script="$PENLARK_TEST_HOME/openai.script"
typed="Their going too the market."
fixed="They're going to the market."

printf '%s\n' "{\"message\": \"$fixed\"}" >"$script"
OPENAI_API_KEY="$key" "$PENLARK_OPENAI_STAND_IN" "$address_file" "$record" "$script" \
  >>"$out" 2>&1 &
openai_pid=$!
trap 'kill "$openai_pid" 2>/dev/null; stop_service' EXIT
check "the OpenAI stand-in listens" poll 10 test -s "$address_file"
start_service --email "$email" --password "$password"
responses() { grep -c '^POST /v1/responses ' "$record"; }
responses_are() { [ "$(responses)" -eq "$1" ]; }
text_is() { [ "$(editor_text)" = "$1" ]; }
selection_sent() { grep '^POST /v1/responses ' "$record" | grep -qF -- "$typed"; }

step "a new user signs in"
OPENAI_API_KEY="$key" PENLARK_OPENAI_TEST_ADDRESS="$(cat "$address_file")" \
  "$bin" --server-url "$service_url" --openai --log-level=debug --log-file "$log" >>"$out" 2>&1 &
pid=$!
login="$(wait_dialog '^Login$')"
check "the sign-in dialog comes" test -n "$login"
[ -n "$login" ] || finish
# The e-mail and password fields, by a click (the Google button comes first in the tab order).
click_at "$login" 122 196
xdotool type --delay 10 "$email"
click_at "$login" 109 242
xdotool type --delay 10 "$password"
xdotool key Return
main_window '^Untitled-1 - Penlark$'
check "the built-in actions are kept in the user's settings" \
  wait_service '^PUT /api/api/me/settings 200$' 1

step "Ctrl+G with a selection runs Check Grammar"
check "the editor takes the keys" editor_ready "$win" 300 150 '^Untitled-1 - Penlark \*$'
xdotool type --delay 10 "$typed"
xdotool key Home shift+End ctrl+g
check "the selected text goes to the assistant" poll 10 selection_sent
check "the answer replaces the line" poll 10 text_is "$fixed"

step "Ctrl+G without a selection runs nothing"
# Keys are taken in order: once the character after Ctrl+G is in the text, Ctrl+G has been.
xdotool key End ctrl+g exclam
check "the keys after it still reach the editor" poll 10 text_is "$fixed!"
check "and no second request went out" responses_are 1
finish
