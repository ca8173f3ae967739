# Shared by the whole-program tests that run the program in OpenAI mode over the loopback cloud
# service and against the loopback stand-in of the Responses service
# (tests/support/openai_stand_in.cpp, named by PENLARK_OPENAI_STAND_IN), sourced after
# cloud_service_helpers.sh.
openai_key="sk-journey-$$-not-a-real-key"
openai_address_file="$PENLARK_TEST_HOME/openai.address"
openai_record="$PENLARK_TEST_HOME/openai.record"
openai_script="$PENLARK_TEST_HOME/openai.script"
openai_pid="" openai_address=""

# Ends the stand-in and the service with the script whatever way the script ends.
stop_openai_stand_in() {
  [ -n "$openai_pid" ] && kill "$openai_pid" 2>/dev/null
  stop_service
}
trap stop_openai_stand_in EXIT

# Starts the stand-in with its answers to "/v1/responses", in order, one JSON object each (see
# openai_stand_in.cpp), and sets openai_address, or the test ends here.
start_openai_stand_in() {  # answers...
  printf '%s\n' "$@" >"$openai_script"
  OPENAI_API_KEY="$openai_key" "$PENLARK_OPENAI_STAND_IN" "$openai_address_file" "$openai_record" \
    "$openai_script" >>"$out" 2>&1 &
  openai_pid=$!
  if ! poll 10 test -s "$openai_address_file"; then
    check "the OpenAI stand-in listens" false
    finish
  fi
  openai_address="$(cat "$openai_address_file")"
  : >>"$openai_record"
}
# How many answers of "/v1/responses" the stand-in was asked for.
openai_responses() { grep -c '^POST /v1/responses ' "$openai_record"; }
# The stand-in was asked for an answer whose request holds the text (fixed, not a pattern).
openai_asked_with() { grep '^POST /v1/responses ' "$openai_record" | grep -qF -- "$1"; }

# Starts the program in OpenAI mode over the cloud service with its debug log, the key in its
# environment and the OpenAI address moved to the stand-in's.
start_penlark_openai_on_service() {
  OPENAI_API_KEY="$openai_key" PENLARK_OPENAI_TEST_ADDRESS="$openai_address" \
    "$bin" --server-url "$service_url" --openai --log-level=debug --log-file "$log" "$@" \
    >>"$out" 2>&1 &
  pid=$!
}
# Starts the program as above for a user who has not signed in yet and signs in from its sign-in
# dialog; sets win to the main window, or the test ends here.
start_and_sign_in_openai_on_service() {  # email password
  start_penlark_openai_on_service
  sign_in_from_dialog "the sign-in dialog comes" "$1" "$2"
}
