#!/usr/bin/env bash
# The program against a cloud service of its own on 127.0.0.1: a refused password and a retry,
# an e-mail verified by its code, a save refused on close (the error, the question again,
# nothing lost), the service going away while a document is open (clear errors, the edit
# kept, and the program still answers and ends), and a start while it is away.
#   journey_cloud_service_test.sh <penlark> <screen_grab> <clipboard_text> <cloud_test_service>
source "$(dirname "$0")/whole_program_helpers.sh"
source "$(dirname "$0")/cloud_service_helpers.sh"
email="writer@example.com" password="right horse battery" verification_code="482913"
# The first row of the documents dock and the editor, in the main window.
first_row_y=88 editor_x=300 editor_y=150
# The caret to the end of the text (Ctrl+End goes to the end of the line only): all, then right.
caret_to_end() { xdotool key ctrl+a Right; }

start_service --email "$email" --password "$password" --verification-code "$verification_code" \
  --document 'Draft=Dear reader,\nthe first line.'
key="$(cat "$service_dir/api_key")"

step "a refused password"
start_penlark_on_service
login="$(wait_dialog '^Login$')"
check "nobody is signed in: the sign-in dialog comes" test -n "$login"
[ -n "$login" ] || finish
type_sign_in "$login" "$email" "wrong password"
box="$(wait_dialog '^Login Error$')"
check "the service refuses it and the user is told" test -n "$box"
check "why" wait_log "$(box_line 'Login Error' 'Invalid user email or password\.')" 2
check "the service was asked once" wait_service '^POST /api/api/auth/login 401$' 1
xdotool key Return
check "the box closes" wait_no_window '^Login Error$'
check "the sign-in dialog stays" test -n "$(wait_window '^Login$' 2)"

step "the right password: the e-mail still to be verified"
click_at "$login" 109 242
xdotool key ctrl+a
xdotool type --delay 10 "$password"
xdotool key Return
verify="$(wait_dialog '^Email verification$')"
check "the verification dialog comes" test -n "$verify"
check "after a sign-in the service accepted" wait_service '^POST /api/api/auth/login 200$' 1
check "and its answer that the e-mail is not verified" wait_service '^GET /api/api/me 403$' 1
check "the sign-in dialog goes" wait_no_window '^Login$'
[ -n "$verify" ] || finish

step "a wrong code, then the right one"
xdotool type --delay 10 "111111"
xdotool key Return
box="$(wait_dialog '^Email Verification Failed$')"
check "a wrong code is refused" test -n "$box"
check "with the service's reason" \
  wait_log "$(box_line 'Email Verification Failed' 'Email verification failed: Invalid verification code')" 2
xdotool key Return
check "the box closes" wait_no_window '^Email Verification Failed$'
refocus "$verify"
xdotool key ctrl+a
xdotool type --delay 10 "$verification_code"
xdotool key Return
main_window '^Untitled-1 - Penlark$'
check "the verification dialog goes" wait_no_window '^Email verification$'
check "the service verified the e-mail" wait_service '^POST /api/api/auth/verify-email 200$' 1
check "and then knows the user" wait_service '^GET /api/api/me 200$' 1
check "the documents are listed" wait_log 'Document list loaded'

step "where the credentials are"
keyfile="$XDG_CONFIG_HOME/Quorlan Labs/penlark-desktop.key"
check "the key is in the private key file" poll 10 grep -qF "$key" "$keyfile"
check "readable by the user only" test "$(stat -c %a "$keyfile")" = 600
settings="$XDG_CONFIG_HOME/Quorlan Labs/penlark.conf"
check "the settings name the user" grep -qF "$email" "$settings"
check "but do not hold the key" eval '! grep -qF "$key" "$settings"'

step "a save refused on close: the error, then the question again"
open_row $first_row_y
check "the document opens in a tab of its own" test -n "$(wait_window '^Draft - Penlark$')"
check "the editor takes the keys" editor_ready "$win" $editor_x $editor_y '^Draft - Penlark \*$'
check "the service will refuse the next save" service_control refuse-save
wait_focus "$win"
caret_to_end
xdotool type --delay 10 " Kept."
xdotool key ctrl+q
box="$(wait_dialog '^Error$')"
check "closing saves, and the refusal is shown" test -n "$box"
check "with the service's reason" \
  wait_log "$(box_line 'Error' "Can't save document: Database error")" 2
check "the service still holds the old text" service_document_is 1 $'Dear reader,\nthe first line.'
check "the question waits for the error box" no_window '^Unsaved changes$'
xdotool key Return
check "the error box closes" wait_no_window '^Error$'
question="$(wait_dialog '^Unsaved changes$')"
check "then the question comes again" test -n "$question"
check "about the one document" \
  wait_log "$(box_line 'Unsaved changes' '1 document\(s\) have unsaved changes\. Save all changes\?')" 2
xdotool key Escape
check "Cancel closes the question" wait_no_window '^Unsaved changes$'
check "and keeps the window with the edit unsaved" test -n "$(wait_window '^Draft - Penlark \*$' 2)"
click_at "$win" $editor_x $editor_y
text="$(editor_text)"
check "nothing is lost: the editor still has the edit (got \"$(one_line "$text")\")" \
  test "$text" = $'Dear reader,\nthe first line. Kept.'

step "refused again, then saved from the question"
caret_to_end
xdotool type --delay 10 " Again."
check "the service will refuse the next save" service_control refuse-save
xdotool key ctrl+q
check "the refusal is shown" test -n "$(wait_dialog '^Error$')"
xdotool key Return
check "the error box closes" wait_no_window '^Error$'
check "and the question comes again" test -n "$(wait_dialog '^Unsaved changes$')"
# Save All is the default button.
xdotool key Return
program_ends "the save goes through and the program ends"
check "the service holds every edit" \
  service_document_is 1 $'Dear reader,\nthe first line. Kept. Again.'
check "after refusing the two saves before" test "$(service_count '^PUT /api/api/documents/1 500$')" -eq 2

step "a new start: signed in with the stored key"
logins="$(service_count '^POST /api/api/auth/login ')"
start_penlark_on_service
main_window '^Untitled-1 - Penlark$'
check "without the sign-in dialog" no_window '^Login$'
check "and without signing in again" test "$(service_count '^POST /api/api/auth/login ')" -eq "$logins"
check "the documents are listed" wait_log 'Document list loaded'
open_row $first_row_y
check "the document opens" test -n "$(wait_window '^Draft - Penlark$')"
text=""
for _ in $(seq 1 20); do
  click_at "$win" $editor_x $editor_y
  text="$(editor_text)"
  [ "$text" = $'Dear reader,\nthe first line. Kept. Again.' ] && break
  sleep 0.2
done
check "with the text the service kept (got \"$(one_line "$text")\")" \
  test "$text" = $'Dear reader,\nthe first line. Kept. Again.'

step "the service goes away while the document is open"
caret_to_end
xdotool type --delay 10 " Offline."
check "the title marks the edit" test -n "$(wait_window '^Draft - Penlark \*$')"
echo exit >&3
check "the service is gone" poll 10 eval '! service_alive'
wait "$service_pid"
service_code=$?
check "having ended cleanly (got $service_code)" test "$service_code" -eq 0
check "the autosave fails with the reason" \
  wait_log "$(status_line 'Document Draft was not saved: .*Connection refused.*')" 25
check "the edit stays unsaved" test -n "$(wait_window '^Draft - Penlark \*$' 2)"
click_at "$win" $editor_x $editor_y
xdotool key ctrl+s
check "Save shows why it cannot save" test -n "$(wait_dialog '^Error$')"
check "the connection is refused" \
  wait_log "$(box_line 'Error' "Can't save document: .*Connection refused.*")" 2
xdotool key Return
check "the error box closes" wait_no_window '^Error$'
click_at "$win" $editor_x $editor_y
caret_to_end
xdotool type --delay 10 " Still here."
text="$(editor_text)"
check "the program still answers, with every edit (got \"$(one_line "$text")\")" \
  test "$text" = $'Dear reader,\nthe first line. Kept. Again. Offline. Still here.'

step "closing without the service: the error, the question, Discard"
xdotool key ctrl+q
check "the save on close fails and says so" test -n "$(wait_dialog '^Error$')"
xdotool key Return
check "the error box closes" wait_no_window '^Error$'
check "and the question comes again" test -n "$(wait_dialog '^Unsaved changes$')"
# Save All has the focus; Discard is the next button.
xdotool key Tab space
program_ends "Discard ends the program"

step "a start while the service is away"
start_penlark_on_service
check "the user is told" test -n "$(wait_dialog '^Connection Error$')"
check "why" wait_log "$(box_line 'Connection Error' "Can't connect to server: .*Connection refused.*")" 2
xdotool key Return
program_ends "closing the box ends the program"
check "no run logged the key or the password" \
  eval '! grep -qF -e "$key" -e "$password" "$log" "$out"'

[ $fail -eq 0 ] || tail -40 "$out"
exit $fail
