#!/usr/bin/env bash
# Runs the program as a user would and checks its output streams and exit codes.
set -u
bin="$1"
fail=0

check() {  # name expected_code expected_stdout expected_stderr args...
  local name="$1" code="$2" out="$3" err="$4"
  shift 4
  local got_out got_err got_code
  got_out="$(env -u OPENAI_API_KEY "$bin" "$@" 2>/tmp/penlark_cli_err.$$)"
  got_code=$?
  got_err="$(cat /tmp/penlark_cli_err.$$)"
  if [ "$got_code" != "$code" ] || [ "$got_out" != "$out" ] || [ "$got_err" != "$err" ]; then
    echo "FAIL $name: code=$got_code stdout=[$got_out] stderr=[$got_err]"
    fail=1
  else
    echo "ok   $name"
  fi
}

check version 0 "Penlark 0.2.0" "" --version
check version-beats-openai 0 "Penlark 0.2.0" "" --openai --version
check openai-without-key 1 "" "Error: --openai-key is required when --openai is set" --openai
check ambiguous-prefix 1 "" "Error: option '--log' is ambiguous and matches '--log-file', and '--log-level'" --log x

help="$("$bin" --help --version)"; code=$?
if [ $code -ne 0 ] || [ "${help%%$'\n'*}" != "Usage: penlark [options]" ]; then
  echo "FAIL help: code=$code"; fail=1
else
  echo "ok   help"
fi


# A started program (offscreen, its own home) logs to the file; the key taken from the
# environment is never written there, not even at the most detailed level.
home="$(mktemp -d)"
log="$home/penlark cli.log"
HOME="$home" XDG_CONFIG_HOME="$home/.config" QT_QPA_PLATFORM=offscreen OPENAI_API_KEY=sk-never-logged \
  "$bin" --fake-cloud --openai --log-level=trace --log-file "$log" >/dev/null 2>&1 &
pid=$!
started=0
for _ in $(seq 1 200); do
  if grep -q '\[app\] \[info\].*Starting Penlark' "$log" 2>/dev/null && grep -q 'Ready\.' "$log"; then
    started=1; break
  fi
  kill -0 $pid 2>/dev/null || break
  sleep 0.1
done
kill $pid 2>/dev/null; wait $pid 2>/dev/null
if [ $started -ne 1 ] || grep -q 'sk-never-logged' "$log"; then
  echo "FAIL log-file"; fail=1
else
  echo "ok   log-file"
fi
rm -rf "$home"
rm -f /tmp/penlark_cli_err.$$
exit $fail
