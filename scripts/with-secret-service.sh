#!/usr/bin/env bash
# Runs a command on a private session bus with a Secret Service of its own (gnome-keyring, its
# keyring unlocked with a throw-away password under a temporary home), and returns the
# command's code:
#   scripts/with-secret-service.sh command [arguments...]
# The user's own bus and keyring are never reached: the command sees only the private bus, and
# PENLARK_SECRET_SERVICE=private tells the tests that a real service answers on it. Bus and
# service end with the command.
set -u
if [ "${PENLARK_SECRET_SERVICE_HOME:-}" = "" ]; then
  for tool in dbus-run-session gnome-keyring-daemon; do
    command -v "$tool" >/dev/null || { echo "with-secret-service: $tool is missing" >&2; exit 1; }
  done
  home="$(mktemp -d)"
  trap 'rm -rf "$home"' EXIT
  # The bus daemon's own complaints (a root without the right to raise its file limit) stay out
  # of the command's output: the command takes standard error back from descriptor 4.
  exec 4>&2
  PENLARK_SECRET_SERVICE_HOME="$home" dbus-run-session -- bash "$0" "$@" </dev/null 2>/dev/null
  exit $?
fi

exec 2>&4 4>&-
home="$PENLARK_SECRET_SERVICE_HOME"
unset PENLARK_SECRET_SERVICE_HOME
mkdir -p "$home/run" && chmod 700 "$home/run"
# Only the daemon lives in the temporary home: the command keeps its own.
password="$(head -c 18 /dev/urandom | base64)"
if ! printf '%s' "$password" |
  env HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
    XDG_RUNTIME_DIR="$home/run" gnome-keyring-daemon --unlock --components=secrets >/dev/null; then
  echo "with-secret-service: gnome-keyring-daemon did not start" >&2
  exit 1
fi
has_service() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null |
    grep -q 'boolean true'
}
for _ in $(seq 1 100); do has_service && break; sleep 0.1; done
if ! has_service; then
  echo "with-secret-service: no Secret Service on the private bus" >&2
  exit 1
fi
PENLARK_SECRET_SERVICE=private "$@"
