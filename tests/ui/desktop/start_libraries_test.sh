#!/usr/bin/env bash
# What a start maps: against the in-memory cloud the main window comes up without Qt's network
# libraries or libsecret, which come with the back-end module; a start against a service loads
# that module for the credential store and its first request.
source "$(dirname "$0")/whole_program_helpers.sh"

maps_have() { grep -q "$1" "/proc/$pid/maps"; }

step "a start against a service on this computer"
# Nothing listens there: the refused connection's error is all this start gets to.
"$bin" --server-url http://127.0.0.1:9/api --log-level=debug --log-file "$log" >>"$out" 2>&1 &
pid=$!
check "the connection error is shown" test -n "$(wait_window '^Connection Error$' 30)"
check "the back-end module was loaded" log_has 'Back-end module loaded from .*libpenlark_backends'
check "the request went through Qt's network back end" log_has 'Connection refused'
check "libsecret came with it" maps_have libsecret-1
kill "$pid"
wait "$pid"

step "a start against the in-memory cloud"
start_penlark
main_window '^Untitled-1 - Penlark$'
for library in libQt6Network libQt6HttpServer libQt6WebSockets libsecret-1 libpenlark_backends; do
  check "maps no $library" eval "! maps_have $library"
done
finish
