#!/usr/bin/env bash
# Runs a command on a virtual X server of its own, 1920x1080, and returns the command's code:
#   scripts/with-xvfb.sh command [arguments...]
# The server picks a free display itself (-displayfd), so runs side by side never meet on one
# number, and it never resets (-noreset): a program started again after the last client left
# would otherwise meet a server in the middle of its reset and fail to connect.
set -u
dir="$(mktemp -d)"
mkfifo "$dir/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$dir/display" \
  >"$dir/server.log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$dir"' EXIT
# The server writes its display number once it takes connections; a failed start closes the
# pipe with nothing written.
read -r number <"$dir/display" || number=""
if [ -z "$number" ]; then
  echo "with-xvfb: the X server did not start:" >&2
  cat "$dir/server.log" >&2
  exit 1
fi
DISPLAY=":$number" "$@"
