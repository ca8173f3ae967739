#!/usr/bin/env bash
# The program against the loopback cloud service with a real Secret Service, the private one
# of scripts/with-secret-service.sh: the key of a sign-in lands in the keyring, not in the key
# file, and the settings hold only the marker; a new start is signed in without asking; signing
# out takes the key out of the keyring; a keyring that does not answer leaves the key to the
# private key file, even when the program ends at once after the sign-in.
#   journey_keyring_test.sh <penlark> <screen_grab> <clipboard_text> <cloud_test_service>
[ "${PENLARK_SECRET_SERVICE:-}" = private ] ||
  exec "$(dirname "$0")/../../../scripts/with-secret-service.sh" bash "$0" "$@"
source "$(dirname "$0")/whole_program_helpers.sh"
source "$(dirname "$0")/cloud_service_helpers.sh"
email="writer@example.com" password="right horse battery"
keyfile="$XDG_CONFIG_HOME/Quorlan Labs/penlark-desktop.key"
settings="$XDG_CONFIG_HOME/Quorlan Labs/penlark.conf"
# The program's entry in the keyring, as another client of the service finds it.
keyring_key() { secret-tool lookup application penlark-desktop 2>/dev/null; }
keyring_holds() { [ "$(keyring_key)" = "$1" ]; }
# Ends the program from its main window with nothing unsaved, and checks its exit code.
quit_program() {  # description
  click_at "$win" 300 150
  wait_focus "$win"
  xdotool key ctrl+q
  program_ends "$1"
}

start_service --email "$email" --password "$password" --document 'Draft=Kept by the service.'
key="$(cat "$service_dir/api_key")"
check "the keyring holds no key of the program yet" keyring_holds ""

step "signing in"
start_penlark_on_service
sign_in_from_dialog "nobody is signed in: the sign-in dialog comes" "$email" "$password"
check "the documents are listed" wait_log 'Document list loaded'

step "where the key is"
check "in the keyring" poll 10 keyring_holds "$key"
check "not in the key file" test ! -e "$keyfile"
# The settings reach their file a moment after they change.
check "the settings name the user" poll 10 grep -qF "$email" "$settings"
check "and hold only the marker for the key" poll 10 grep -qxF 'api_key=<secret-service>' "$settings"
quit_program "the program ends"

step "a new start: signed in with the key from the keyring"
logins="$(service_count '^POST /api/api/auth/login ')"
start_penlark_on_service
main_window '^Untitled-1 - Penlark$'
check "without the sign-in dialog" no_window '^Login$'
check "and without signing in again" test "$(service_count '^POST /api/api/auth/login ')" -eq "$logins"
check "the service knows the user by the key" wait_service '^GET /api/api/me 200$' 2
check "the documents are listed" wait_log 'Document list loaded'

step "signing out"
click_at "$win" 300 150
wait_focus "$win"
menu_pick "$account_menu_x" 2
login="$(wait_dialog '^Login$')"
check "the sign-in dialog comes" test -n "$login"
check "the key leaves the keyring" poll 10 keyring_holds ""
check "no key file was made" test ! -e "$keyfile"
check "the settings hold no key" poll 10 grep -qxF 'api_key=' "$settings"

step "a sign-in and the end of the program while the keyring does not answer"
# The keyring's daemon, stopped (not ended) so that it holds its name on the bus and answers
# nothing, as a keyring waiting for its prompt does.
keyring_pid="$(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
  org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets |
  awk '/uint32/ { print $2 }')"
check "the keyring's daemon is found" test -n "$keyring_pid"
[ -n "$keyring_pid" ] || finish
kill -STOP "$keyring_pid"
# Whatever way the script ends: a daemon left stopped would never see its bus go.
trap 'kill -CONT "$keyring_pid"; stop_service' EXIT
type_sign_in "$login" "$email" "$password"
main_window '^Untitled-1 - Penlark$'
quit_program "the program ends, within the keyring's time"
kill -CONT "$keyring_pid"
check "the key went to the key file after the wait" grep -qxF "$key" "$keyfile"
check "readable by the user only" test "$(stat -c %a "$keyfile")" = 600
check "and the settings name it" grep -qxF 'api_key=<key-file>' "$settings"

step "a new start: signed in with the key from the file"
logins="$(service_count '^POST /api/api/auth/login ')"
start_penlark_on_service
main_window '^Untitled-1 - Penlark$'
check "without the sign-in dialog" no_window '^Login$'
check "and without signing in again" test "$(service_count '^POST /api/api/auth/login ')" -eq "$logins"
# The keyring, answering again, may have taken the key it was sent before the program ended.
check "no copy of the key is left in the keyring" poll 10 keyring_holds ""
quit_program "the program ends"
check "no run logged the key or the password" \
  eval '! grep -qF -e "$key" -e "$password" "$log" "$out"'

[ $fail -eq 0 ] || tail -40 "$out"
exit $fail
