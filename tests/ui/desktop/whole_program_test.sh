#!/usr/bin/env bash
# Starts the real program against the in-memory cloud under Xvfb, with a home of its own and
# no desktop environment, and drives it with the keyboard and the mouse:
#   whole_program_test.sh <penlark> <screen_grab> <clipboard_text> [screenshot.png]
source "$(dirname "$0")/whole_program_helpers.sh"
shot="${4:-}"

start_penlark

step "start"
main_window '^Untitled-1 - Penlark$'
geometry="$(xdotool getwindowgeometry "$win")"
check "1000 by 600" grep -q 'Geometry: 1000x600' <<<"$geometry"
check "centred on the 1920 by 1080 screen" grep -q 'Position: 460,240' <<<"$geometry"
check "the status bar reads Ready." log_has "$(status_line 'Ready\.')"

if [ -n "$shot" ]; then
  step "two documents and both docks"
  # The first cloud document in the documents dock, opened by a double click.
  xdotool mousemove --window "$win" 60 88 click --repeat 2 --delay 80 1
  check "a cloud document opens in a second tab" test -n "$(wait_window '^Welcome Document - Penlark$')"
  "$grab" "$shot"
  # Back to the local document's tab.
  click_at "$win" 300 72
fi

step "an unsaved local edit"
check "its tab selects the local document" test -n "$(wait_window '^Untitled-1 - Penlark$')"
# The window may still be mapping and the editor loading: click and type until the edit shows.
edited=""
for _ in $(seq 1 20); do
  click_at "$win" 300 150
  xdotool type --delay 20 "hello"
  edited="$(wait_window '^Untitled-1 - Penlark \*$' 1)"
  [ -n "$edited" ] && break
done
check "the title marks the edit" test -n "$edited"

step "close, then Cancel"
xdotool key ctrl+q
check "closing asks the save question" test -n "$(wait_window '^Unsaved changes$')"
xdotool key Escape
wait_no_window '^Unsaved changes$'
check "Cancel keeps the window" test -n "$(wait_window '^Untitled-1 - Penlark \*$' 1)"
check "and the program" alive

step "close, then Discard"
# Without a window manager nobody gives the focus back after the box: a click does.
click_at "$win" 300 150
xdotool key ctrl+q
check "closing asks again" test -n "$(wait_window '^Unsaved changes$')"
# Save All has the focus; Discard is the next button.
xdotool key Tab space
check "the program ends after Discard" gone_within
alive && kill -9 "$pid"
wait "$pid"
code=$?
check "with exit code 0 (got $code)" test "$code" -eq 0

step "a settings file that cannot be read"
export XDG_CONFIG_HOME="$PENLARK_TEST_HOME/bad"
store="$XDG_CONFIG_HOME/Quorlan Labs"
mkdir -p "$store"
printf '[ui\nkept=1\n' >"$store/penlark.conf"
"$bin" --fake-cloud --log-file "$log" >>"$out" 2>&1 &
pid=$!
check "the user learns of it" test -n "$(wait_window '^Settings Error$')"
check "the window still comes, with defaults" test -n "$(wait_window '^Untitled-1 - Penlark$')"
copies=("$store"/penlark.conf.unreadable-*)
check "a copy of the file is kept beside it" test -f "${copies[0]}"
check "with the file's content" grep -q '^kept=1$' "${copies[0]}"
check "and the error is logged" grep -q '\[error\].*settings file .*penlark.conf cannot be read' "$log"
kill "$pid"; wait "$pid" 2>/dev/null

[ $fail -eq 0 ] || tail -40 "$out"
exit $fail
