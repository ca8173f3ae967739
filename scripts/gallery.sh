#!/usr/bin/env bash
# Renders every window, dialog, dock and popup of the program to PNG under Xvfb, for a look by
# eye, and prints each file it writes:
#   scripts/gallery.sh [--readme] [--bin PATH] [folder]
# The folder defaults to build/gallery. Without --bin it installs what is missing and builds
# the gallery program first; --bin runs the one given instead. --readme also copies the main
# window's picture to docs/screenshot.png, the README's screenshot.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
readme=0
bin=""
while [ $# -gt 0 ]; do
  case "$1" in
    --readme) readme=1; shift ;;
    --bin) bin="$2"; shift 2 ;;
    -*) echo "usage: $0 [--readme] [--bin PATH] [folder]" >&2; exit 2 ;;
    *) break ;;
  esac
done
out="${1:-$root/build/gallery}"

if [ -z "$bin" ]; then
  build="${PENLARK_GALLERY_BUILD:-$root/build/gallery-build}"
  "$root/scripts/install-deps.sh"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" --target penlark_gallery
  bin="$build/tests/ui/desktop/penlark_gallery"
fi

mkdir -p "$out"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/run"
# A home of its own and no desktop environment, so that nothing of the user's changes a picture.
env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u KDE_FULL_SESSION -u GNOME_DESKTOP_SESSION_ID \
  HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$home/run" QT_QPA_PLATFORM=xcb \
  "$root/scripts/with-xvfb.sh" "$bin" "$out"

if [ "$readme" -eq 1 ]; then
  cp "$out/main-window.png" "$root/docs/screenshot.png"
  echo "$root/docs/screenshot.png"
fi
