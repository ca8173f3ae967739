#!/usr/bin/env bash
# An action made in "New action" with an icon, a shortcut and a place in the toolbar is kept by
# the loopback cloud service across real restarts of the program, in OpenAI mode against the
# loopback Responses stand-in: made and run by its shortcut; after a restart (signed in with
# the stored key) it is there with its shortcut and its toolbar entry; hidden from the toolbar,
# and after a restart still hidden but running by its shortcut; deleted, and after a restart
# gone, its shortcut doing nothing.
#   journey_action_restart_test.sh <penlark> <screen_grab> <clipboard_text> <cloud_test_service>
# The OpenAI stand-in program is named by PENLARK_OPENAI_STAND_IN.
source "$(dirname "$0")/whole_program_helpers.sh"
source "$(dirname "$0")/text_action_helpers.sh"
source "$(dirname "$0")/cloud_service_helpers.sh"
source "$(dirname "$0")/openai_stand_in_helpers.sh"
email="new.writer@example.com" password="a long enough password"
icon="$PENLARK_TEST_HOME/star.svg"
printf '%s\n' '<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">' \
  '<path fill="#c03000" d="M12 2l3 7h7l-6 5 2 8-6-5-6 5 2-8-6-5h7z"/></svg>' >"$icon"
line="make me loud" prompt="Make it loud"
# The model's answers, one a run, so that each run shows a request of its own.
first="MAKE ME LOUD." second="MAKE ME LOUD AGAIN." third="MAKE ME LOUD ONCE MORE."

start_openai_stand_in "{\"message\": \"$first\"}" "{\"message\": \"$second\"}" \
  "{\"message\": \"$third\"}"
start_service --email "$email" --password "$password"

# The action as the service keeps it, given to a jq condition (false when there is none).
kept="$service_dir/settings.json"
kept_is() { jq -e --arg name Shout "[.actions[] | select(.name == \$name)] | $1" "$kept" \
  >/dev/null 2>&1; }
kept_actions_are() { jq -e ".actions | length == $1" "$kept" >/dev/null 2>&1; }
icon_base64="$(base64 -w0 "$icon")"
kept_whole() {
  kept_is "length == 1 and .[0].prompt == \"$prompt\" and .[0].shortcut == \"Ctrl+Shift+Y\"
    and .[0].icon == {\"base64\": \"$icon_base64\", \"format\": \"svg\"}
    and .[0].display_in_toolbar == $1"
}
settings_saves() { service_count '^PUT /api/api/me/settings 200$'; }
saved_since() { service_count_at_least '^PUT /api/api/me/settings 200$' $(($1 + 1)); }

changed() { ! text_is "$line"; }
# The shortcut rewrites a fresh line with the answer given, asked with the action's prompt; or
# (the action gone) leaves the line as it is for three seconds and asks nothing.
shortcut_runs() {  # answer
  local before
  before="$(openai_responses)"
  own_shortcut_on "$line"
  poll 10 text_is "$1" && [ "$(openai_responses)" -eq $((before + 1)) ] &&
    grep '^POST /v1/responses ' "$openai_record" | tail -1 | grep -qF -- "$prompt"
}
shortcut_does_nothing() {
  local before
  before="$(openai_responses)"
  own_shortcut_on "$line"
  ! poll 3 changed && [ "$(openai_responses)" -eq "$before" ]
}
# The toolbar entry's menu opens, and closes again.
has_own_entry_menu() {
  own_entry_menu
  poll 2 popups_at_least 1 || return 1
  xdotool key Escape
  poll 2 eval '! popups_at_least 1'
}
# Quits with Ctrl+Q, discarding the unsaved line, and starts again with the stored key.
restart() {
  local logins
  click_at "$win" 300 150
  wait_focus "$win"
  xdotool key ctrl+q
  if [ -n "$(wait_dialog '^Unsaved changes$' 5)" ]; then xdotool key Tab space; fi
  program_ends "Ctrl+Q ends the program"
  logins="$(service_count '^POST /api/api/auth/login ')"
  start_penlark_openai_on_service
  main_window '^Untitled-1 - Penlark$'
  check "signed in with the stored key" \
    test "$(service_count '^POST /api/api/auth/login ')" -eq "$logins"
  check "the editor takes the keys" editor_ready "$win" 300 150 '^Untitled-1 - Penlark \*$'
}

step "a new user signs in"
start_and_sign_in_openai_on_service "$email" "$password"
check "the built-in actions are kept in the user's settings" poll 10 test -s "$kept"
check "the editor takes the keys" editor_ready "$win" 300 150 '^Untitled-1 - Penlark \*$'

step "an action with an icon, a shortcut and a toolbar entry made in New action"
saves="$(settings_saves)"
make_own_action "Shout" "$prompt" "$icon"
check "the service keeps it whole, shown in the toolbar" \
  poll 5 eval 'saved_since "$saves" && kept_whole true'
check "its shortcut runs it" shortcut_runs "$first"
check "its toolbar entry has a menu" has_own_entry_menu

step "a restart: the action is there"
restart
check "its shortcut runs it" shortcut_runs "$second"
check "its toolbar entry is there" has_own_entry_menu

step "hidden from the toolbar"
saves="$(settings_saves)"
own_entry_menu
check "its toolbar entry's menu opens" wait_popups 1
# The entry's menu: Edit Action..., Delete Action, Hide Action; Up wraps to the last.
xdotool key --delay 50 Up Return
check "the change is saved" wait_no_window '^Update action$'
check "the service keeps it hidden" poll 5 eval 'saved_since "$saves" && kept_whole false'
check "the toolbar entry is gone" no_own_entry_menu

step "a restart: still hidden, still running by its shortcut"
restart
check "the toolbar entry is not there" no_own_entry_menu
check "its shortcut runs it" shortcut_runs "$third"

step "deleted in Edit Actions"
saves="$(settings_saves)"
remove_fourth_action
check "the service no longer keeps it" poll 5 eval 'saved_since "$saves" && kept_is "length == 0"'
check "and still keeps the three built-in ones" kept_actions_are 3

step "a restart: the action is gone"
restart
check "its shortcut does nothing" shortcut_does_nothing
check "nothing is in the toolbar in its place" no_own_entry_menu
check "no run logged the key or the password" \
  eval '! grep -qF -e "$openai_key" -e "$password" -e "$(cat "$service_dir/api_key")" "$log" "$out"'

finish
