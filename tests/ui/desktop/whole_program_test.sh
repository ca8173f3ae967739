#!/usr/bin/env bash
# Starts the real program against the in-memory cloud under Xvfb, with a home of its own and
# no desktop environment, and drives it with the keyboard and the mouse:
#   whole_program_test.sh <penlark> <screen_grab> [screenshot.png]
# Inside Xvfb it runs itself again with "inner".
set -u
bin="$1" grab="$2" shot="${3:-}"

if [ "${4:-}" != inner ]; then
  home="$(mktemp -d)"
  trap 'rm -rf "$home"' EXIT
  env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u KDE_FULL_SESSION -u GNOME_DESKTOP_SESSION_ID \
    HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$home/run" \
    QT_QPA_PLATFORM=xcb PENLARK_TEST_HOME="$home" \
    xvfb-run -a -s "-screen 0 1920x1080x24" bash "$0" "$bin" "$grab" "$shot" inner
  exit $?
fi

mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
log="$PENLARK_TEST_HOME/penlark.log"
fail=0
step() { echo "---- $*"; }
check() {  # description command...
  local what="$1"; shift
  if "$@"; then echo "ok   $what"; else echo "FAIL $what"; fail=1; fi
}
# Bounded waits for a window by its exact title; prints its id.
wait_window() { timeout 20 xdotool search --sync --name "$1" 2>/dev/null | head -1; }
alive() { kill -0 "$pid" 2>/dev/null; }
gone_within() {  # the process ends within the bound
  for _ in $(seq 1 200); do alive || return 0; sleep 0.1; done
  return 1
}

"$bin" --fake-cloud --log-level=debug --log-file "$log" >"$PENLARK_TEST_HOME/out.txt" 2>&1 &
pid=$!

step "start"
win="$(wait_window '^Untitled-1 - Penlark$')"
check "the main window appears with the first document's title" test -n "$win"
[ -n "$win" ] || { kill "$pid"; exit 1; }
geometry="$(xdotool getwindowgeometry "$win")"
check "1000 by 600" grep -q 'Geometry: 1000x600' <<<"$geometry"
check "centred on the 1920 by 1080 screen" grep -q 'Position: 460,240' <<<"$geometry"
check "the status bar reads Ready." grep -q '\[ui.status\] \[debug\].* Ready\.$' "$log"

if [ -n "$shot" ]; then
  step "two documents and both docks"
  # The first cloud document in the documents dock, opened by a double click.
  xdotool mousemove --window "$win" 60 88 click --repeat 2 --delay 80 1
  check "a cloud document opens in a second tab" test -n "$(wait_window '^Welcome Document - Penlark$')"
  "$grab" "$shot"
  # Back to the local document's tab.
  xdotool mousemove --window "$win" 300 72 click 1
fi

step "an unsaved local edit"
check "its tab selects the local document" test -n "$(wait_window '^Untitled-1 - Penlark$')"
# The window may still be mapping and the editor loading: click and type until the edit shows.
edited=""
for _ in $(seq 1 20); do
  xdotool mousemove --window "$win" 300 150 click 1
  xdotool type --delay 20 "hello"
  edited="$(timeout 1 xdotool search --sync --name '^Untitled-1 - Penlark \*$' 2>/dev/null | head -1)"
  [ -n "$edited" ] && break
done
check "the title marks the edit" test -n "$edited"

step "close, then Cancel"
xdotool key ctrl+q
box="$(wait_window '^Unsaved changes$')"
check "closing asks the save question" test -n "$box"
xdotool key Escape
for _ in $(seq 1 20); do [ -z "$(xdotool search --name '^Unsaved changes$' 2>/dev/null)" ] && break; sleep 0.1; done
check "Cancel keeps the window" test -n "$(xdotool search --name '^Untitled-1 - Penlark \*$' 2>/dev/null)"
check "and the program" alive

step "close, then Discard"
# Without a window manager nobody gives the focus back after the box: a click does.
xdotool mousemove --window "$win" 300 150 click 1
xdotool key ctrl+q
box="$(wait_window '^Unsaved changes$')"
check "closing asks again" test -n "$box"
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
"$bin" --fake-cloud --log-file "$log" >>"$PENLARK_TEST_HOME/out.txt" 2>&1 &
pid=$!
check "the user learns of it" test -n "$(wait_window '^Settings Error$')"
check "the window still comes, with defaults" test -n "$(wait_window '^Untitled-1 - Penlark$')"
copies=("$store"/penlark.conf.unreadable-*)
check "a copy of the file is kept beside it" test -f "${copies[0]}"
check "with the file's content" grep -q '^kept=1$' "${copies[0]}"
check "and the error is logged" grep -q '\[error\].*settings file .*penlark.conf cannot be read' "$log"
kill "$pid"; wait "$pid" 2>/dev/null

[ $fail -eq 0 ] || tail -40 "$PENLARK_TEST_HOME/out.txt"
exit $fail
