# Shared by the whole-program tests, sourced at their top. The first run makes a home of its
# own, leaves no desktop environment and runs the calling script again inside Xvfb; inside, it
# gives the steps, checks and bounded waits the scripts are made of. Arguments of every script:
#   <penlark> <screen_grab> <clipboard_text> [more...]
if [ -z "${PENLARK_TEST_HOME:-}" ]; then
  home="$(mktemp -d)"
  trap 'rm -rf "$home"' EXIT
  # The session bus stays only where it is the private one of scripts/with-secret-service.sh:
  # the program never reaches the user's own keyring.
  private_bus=()
  [ "${PENLARK_SECRET_SERVICE:-}" = private ] || private_bus=(-u DBUS_SESSION_BUS_ADDRESS)
  env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u KDE_FULL_SESSION -u GNOME_DESKTOP_SESSION_ID \
    "${private_bus[@]}" HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$home/run" \
    QT_QPA_PLATFORM=xcb PENLARK_TEST_HOME="$home" \
    "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/with-xvfb.sh" bash "$0" "$@"
  exit $?
fi

set -u
bin="$1" grab="$2" clipboard="$3"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
log="$PENLARK_TEST_HOME/penlark.log"
out="$PENLARK_TEST_HOME/out.txt"
fail=0
pid=""

step() { echo "---- $*"; }
check() {  # description command...
  local what="$1"; shift
  if "$@"; then echo "ok   $what"; else echo "FAIL $what"; fail=1; fi
}
# Polls a command every tenth of a second until it succeeds, for at most the seconds given.
poll() {  # seconds command...
  local tries=$(($1 * 10)); shift
  for _ in $(seq 1 "$tries"); do "$@" && return 0; sleep 0.1; done
  return 1
}
# A shown window's title as the program set it, given as an extended regular expression ending
# in "$": xcb appends " — Penlark" to a title that does not already end in the display name.
title_re() { printf '%s' "${1%\$}( — Penlark)?\$"; }
# Bounded waits for a shown window by its title; prints its id.
# (A search fails when a window goes while it looks, as a closing dialog does: it is repeated.)
find_window() { xdotool search --onlyvisible --name "$(title_re "$1")" 2>/dev/null | head -1; }
wait_window() {
  local id=""
  for _ in $(seq 1 $((${2:-20} * 10))); do
    id="$(find_window "$1")"
    [ -n "$id" ] && break
    sleep 0.1
  done
  echo "$id"
}
no_window() { [ -z "$(xdotool search --onlyvisible --name "$(title_re "$1")" 2>/dev/null)" ]; }
wait_no_window() { poll "${2:-10}" no_window "$1"; }
window_count() { xdotool search --onlyvisible --name "$(title_re "$1")" 2>/dev/null | wc -l; }
# The window given has the keyboard focus within five seconds (a window shows before it takes
# the keys, and without a window manager only a click or the program gives the focus).
focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
wait_focus() { poll 5 focused "$1"; }
# Waits for a shown window and for it to take the keys; prints its id.
wait_dialog() {
  local id
  id="$(wait_window "$1")"
  [ -n "$id" ] && wait_focus "$id" && echo "$id"
}
# A shown window with the title other than the one given, once it takes the keys; prints its id.
other_window() { xdotool search --onlyvisible --name "$(title_re "$1")" 2>/dev/null | grep -vx "$2" | head -1; }
wait_other_dialog() {  # title-regex id
  local id=""
  for _ in $(seq 1 100); do
    id="$(other_window "$1" "$2")"
    [ -n "$id" ] && break
    sleep 0.1
  done
  [ -n "$id" ] && wait_focus "$id" && echo "$id"
}
# Gives a window the keyboard focus back (nobody does after a box closes).
refocus() { xdotool windowfocus "$1" 2>/dev/null; wait_focus "$1"; }
# The number of shown windows with the title becomes n within ten seconds.
count_is() { [ "$(window_count "$1")" -eq "$2" ]; }
windows_become() { poll 10 count_is "$1" "$2"; }
alive() { kill -0 "$pid" 2>/dev/null; }
gone_within() { poll 20 eval '! alive'; }
# The log holds a line matching the pattern (grep -E), within the seconds given.
log_has() { grep -Eq "$1" "$log"; }
wait_log() { poll "${2:-20}" log_has "$1"; }
# How many lines of the log match the pattern.
log_count() { grep -Ec "$1" "$log"; }
log_count_at_least() { [ "$(log_count "$1")" -ge "$2" ]; }
# A status bar text, as the status bar logs it.
status_line() { printf '\\[ui\\.status\\] \\[debug\\].* %s$' "$1"; }
# Clicks at a point of a window; without a window manager a click is also what gives the focus.
click_at() { xdotool mousemove --window "$1" "$2" "$3" click 1; }
# The text of the focused editor, through the clipboard.
editor_text() {
  xdotool key ctrl+a ctrl+c
  "$clipboard"
}
# The focused editor holds the text given.
text_is() { [ "$(editor_text)" = "$1" ]; }
# The file holds the text given.
holds() { [ "$(cat "$2")" = "$1" ]; }
# Opens the Documents dock's row at the height given with a double click.
open_row() { xdotool mousemove --window "$win" 60 "$1" click --repeat 2 --delay 80 1; }

# Starts the program with its debug log; more arguments follow the fake cloud.
start_penlark() {
  "$bin" --fake-cloud --log-level=debug --log-file "$log" "$@" >>"$out" 2>&1 &
  pid=$!
}
# Sets win to the main window with the title given, or the test ends here.
win=""
main_window() {  # title-regex
  win="$(wait_window "$1")"
  check "the main window appears as \"$1\"" test -n "$win"
  [ -n "$win" ] || finish
}
# Clicks into the editor and types a character until the title marks the edit (the window may
# still be mapping and the editor loading), then takes the character back.
editor_ready() {  # window x y edited-title-regex
  local edited=""
  for _ in $(seq 1 20); do
    click_at "$1" "$2" "$3"
    xdotool type --delay 20 "x"
    edited="$(wait_window "$4" 1)"
    [ -n "$edited" ] && break
  done
  xdotool key BackSpace
  test -n "$edited"
}
# Ends the program through the window's own close with Discard for whatever is unsaved, checks
# its exit code, shows the end of its output on failure and ends the test.
finish() {
  if [ -n "$pid" ] && alive; then
    # A window just shown may not take the keys yet: a few tries.
    for _ in 1 2 3; do
      [ -z "$win" ] || { click_at "$win" 500 300; wait_focus "$win"; }
      xdotool key ctrl+q
      if [ -n "$(wait_window '^Unsaved changes$' 3)" ]; then xdotool key Tab space; fi
      poll 10 eval '! alive' && break
    done
    check "the program ends" eval '! alive'
    alive && kill -9 "$pid"
    wait "$pid"
    local code=$?
    check "with exit code 0 (got $code)" test "$code" -eq 0
  fi
  [ $fail -eq 0 ] || tail -40 "$out"
  exit $fail
}
# Opens a menu of the main window's menu bar by a click on its title and picks its n-th item
# with the arrow keys (separators are skipped).
menu_pick() {  # x-of-title n
  click_at "$win" "$1" 8
  for _ in $(seq 1 "$2"); do xdotool key --delay 30 Down; done
  xdotool key Return
}
file_menu_x=19 account_menu_x=193
# Types a path into the open save dialog's file name field and accepts it.
save_dialog_path() {
  xdotool key ctrl+a
  xdotool type --delay 5 "$1"
  xdotool key Return
}

# ---- Popups (menus, tooltips)
# A shown window other than the main window whose title is the program's name alone, as a
# popup menu's or a tooltip's is; prints its id. (A search by name does not find these.)
program_popup() {
  local w
  for w in $(xdotool search --onlyvisible --name "" 2>/dev/null); do
    [ "$w" != "$win" ] && [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "Penlark" ] && echo "$w" && return
  done
}
has_program_popup() { [ -n "$(program_popup)" ]; }

# ---- Signing in
# Types the e-mail and the password into the sign-in dialog given and sends them with Return.
# The fields are reached by a click (the Google button comes first in the tab order).
type_sign_in() {  # login-dialog email password
  click_at "$1" 122 196
  xdotool type --delay 10 "$2"
  click_at "$1" 109 242
  xdotool type --delay 10 "$3"
  xdotool key Return
}
# Waits for the sign-in dialog, signs in from it and sets win to the main window, or the test
# ends here.
sign_in_from_dialog() {  # description-of-the-dialog-coming email password
  local login
  login="$(wait_dialog '^Login$')"
  check "$1" test -n "$login"
  [ -n "$login" ] || finish
  type_sign_in "$login" "$2" "$3"
  main_window '^Untitled-1 - Penlark$'
}
