#!/usr/bin/env bash
# A new user of the loopback cloud service gets the built-in text actions with their shortcuts:
# Ctrl+G runs Check Grammar on the selection, answered by the loopback OpenAI stand-in, and
# Ctrl+G without a selection runs nothing.
#   journey_grammar_shortcut_test.sh <penlark> <screen_grab> <clipboard_text> <cloud_test_service>
# The OpenAI stand-in program is named by PENLARK_OPENAI_STAND_IN.
source "$(dirname "$0")/whole_program_helpers.sh"
source "$(dirname "$0")/cloud_service_helpers.sh"
source "$(dirname "$0")/openai_stand_in_helpers.sh"
email="new.writer@example.com" password="a long enough password"
typed="Their going too the market."
fixed="They're going to the market."

start_openai_stand_in "{\"message\": \"$fixed\"}"
start_service --email "$email" --password "$password"
responses_are() { [ "$(openai_responses)" -eq "$1" ]; }

step "a new user signs in"
start_and_sign_in_openai_on_service "$email" "$password"
check "the built-in actions are kept in the user's settings" \
  wait_service '^PUT /api/api/me/settings 200$' 1

step "Ctrl+G with a selection runs Check Grammar"
check "the editor takes the keys" editor_ready "$win" 300 150 '^Untitled-1 - Penlark \*$'
xdotool type --delay 10 "$typed"
xdotool key Home shift+End ctrl+g
check "the selected text goes to the assistant" poll 10 openai_asked_with "$typed"
check "the answer replaces the line" poll 10 text_is "$fixed"

step "Ctrl+G without a selection runs nothing"
# Keys are taken in order: once the character after Ctrl+G is in the text, Ctrl+G has been.
xdotool key End ctrl+g exclam
check "the keys after it still reach the editor" poll 10 text_is "$fixed!"
check "and no second request went out" responses_are 1
finish
