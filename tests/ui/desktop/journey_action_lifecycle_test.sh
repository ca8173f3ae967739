#!/usr/bin/env bash
# An action made in "New action" with an icon and a shortcut runs by its shortcut on a
# selection, is hidden from the toolbar and then deleted; each dialog closes only once the
# service has taken the change. Signing out and in again loads the actions from the service
# anew: the fake service keeps no user settings (and a new start of the program none at all),
# so it gives back its own seeded actions, and nothing of the deleted one may come back.
source "$(dirname "$0")/whole_program_helpers.sh"
source "$(dirname "$0")/text_action_helpers.sh"
icon="$PENLARK_TEST_HOME/star.svg"
printf '%s\n' '<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">' \
  '<path fill="#c03000" d="M12 2l3 7h7l-6 5 2 8-6-5-6 5 2-8-6-5h7z"/></svg>' >"$icon"
line="make me loud"
answer="This is a fake ex-message response."
changed() { ! text_is "$line"; }
# The shortcut rewrites a fresh line, or (the action gone) leaves it as it is for three seconds.
shortcut_runs() { own_shortcut_on "$line"; poll 10 text_is "$answer"; }
shortcut_does_nothing() { own_shortcut_on "$line"; ! poll 3 changed; }

start_penlark
main_window '^Untitled-1 - Penlark$'
check "the editor takes the keys" editor_ready "$win" 300 150 '^Untitled-1 - Penlark \*$'

step "an action with an icon and a shortcut made in New action"
make_own_action "Shout" "Make it loud" "$icon"
check "its shortcut runs it on a selection" shortcut_runs
own_entry_menu
check "its toolbar entry has a menu" wait_popups 1

step "hidden from the toolbar"
# The entry's menu: Edit Action..., Delete Action, Hide Action; Up wraps to the last.
xdotool key --delay 50 Up Return
check "the change is saved" wait_no_window '^Update action$'
check "the toolbar entry is gone" no_own_entry_menu
check "the shortcut still runs it" shortcut_runs

step "deleted in Edit Actions"
remove_fourth_action
check "the shortcut does nothing any more" shortcut_does_nothing

step "signed out and in: the actions loaded from the service again"
sign_out_and_in
check "the shortcut does nothing" shortcut_does_nothing
check "nothing is in the toolbar in its place" no_own_entry_menu

finish
