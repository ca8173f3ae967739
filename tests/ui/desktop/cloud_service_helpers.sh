# Shared by the whole-program tests that run the program against the loopback cloud service
# (tests/support/cloud_test_service*), sourced after whole_program_helpers.sh. The service is
# the script's fourth argument:
#   <penlark> <screen_grab> <clipboard_text> <cloud_test_service> [more...]
service="$4"
service_dir="$PENLARK_TEST_HOME/service"
service_log="$service_dir/requests.log"
service_pid="" service_url=""

# Ends the service with the script whatever way the script ends.
stop_service() {
  exec 3>&-
  [ -n "$service_pid" ] && kill "$service_pid" 2>/dev/null
  return 0
}
trap stop_service EXIT

# Starts the service with the options given and sets service_url, or the test ends here. Its
# standard input is a pipe the script holds open on descriptor 3: the controls go there.
start_service() {  # options...
  mkdir -p "$service_dir"
  rm -f "$service_dir/control" "$service_dir/port"
  mkfifo "$service_dir/control"
  "$service" --dir "$service_dir" "$@" <"$service_dir/control" >>"$out" 2>&1 &
  service_pid=$!
  exec 3>"$service_dir/control"
  if ! poll 10 test -s "$service_dir/port"; then
    check "the cloud service starts" false
    finish
  fi
  service_url="http://127.0.0.1:$(cat "$service_dir/port")/api"
}
# How many lines of the service's record match the pattern (grep -E).
service_count() { grep -Ec "$1" "$service_log"; }
service_count_at_least() { [ "$(service_count "$1")" -ge "$2" ]; }
# The service holds at least n requests matching the pattern, within ten seconds.
wait_service() { poll 10 service_count_at_least "$1" "$2"; }
# Sends a control and waits until the service has taken it.
service_control() {  # control
  local before
  before="$(service_count "^control $1\$")"
  echo "$1" >&3
  wait_service "^control $1\$" $((before + 1))
}
service_alive() { kill -0 "$service_pid" 2>/dev/null; }
# The text of a document as the service holds it.
service_document() { cat "$service_dir/documents/$1.txt" 2>/dev/null; }
service_document_is() { [ "$(service_document "$1")" = "$2" ]; }

# Starts the program against the service with its debug log.
start_penlark_on_service() {
  "$bin" --server-url "$service_url" --log-level=debug --log-file "$log" "$@" >>"$out" 2>&1 &
  pid=$!
}

# Waits for the program to end and checks its exit code.
program_ends() {  # description
  check "$1" gone_within
  alive && kill -9 "$pid"
  wait "$pid"
  local code=$?
  check "with exit code 0 (got $code)" test "$code" -eq 0
}
# A text on one line, for a check's description.
one_line() { printf '%s' "${1//$'\n'/\\n}"; }

# A message box's title and text, as the box logs them when it shows.
box_line() { printf '\\[ui\\.box\\] \\[debug\\].* %s: %s$' "$1" "$2"; }
