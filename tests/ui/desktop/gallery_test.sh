#!/usr/bin/env bash
# The gallery renders every screen of the program: it ends with exit 0 (no screen missing, no
# picture blank), notes no widget cut off and no text wider than its label or button, and
# leaves each expected picture as a PNG.
#   gallery_test.sh <penlark_gallery> <scripts/gallery.sh>
set -u
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
expected=(
  main-window main-window-loading-document status-bar usage-popup
  documents-dock documents-dock-hovered-row documents-row-menu chat-dock chat-dock-thinking
  chat-access-menu
  menu-file menu-edit menu-view menu-tools menu-account menu-help menu-edit-text-actions
  text-actions-toolbar-menu
  find-panel context-menu text-action-running text-action-result text-action-result-bar
  rewrite-tooltip rewrite-tooltip-over-editor insert-action-result
  settings-actions settings-editor font-dialog account-settings about progress
  edit-actions new-action new-action-filled icon-picker edit-action delete-action update-action
  unsaved-changes unsaved-changes-on-exit remove-document save-error delete-chat open-error
  file-dialog
  sign-in sign-in-register sign-in-recovery sign-in-reset email-verification signing-in
  signing-out
  document-loading document-error
)
fail=0
bash "$2" --bin "$1" "$out/pictures" >"$out/log" 2>&1
status=$?
cat "$out/log"
[ "$status" -eq 0 ] || { echo "FAIL the gallery exited with $status"; fail=1; }
grep -q "^gallery: note:" "$out/log" && { echo "FAIL the gallery noted a cut-off widget or text"; fail=1; }
png_magic="$(printf '\x89PNG\r\n\x1a\n' | od -An -tx1)"
for name in "${expected[@]}"; do
  file="$out/pictures/$name.png"
  if [ ! -f "$file" ]; then
    echo "FAIL missing $name.png"; fail=1
  elif [ "$(head -c 8 "$file" | od -An -tx1)" != "$png_magic" ]; then
    echo "FAIL $name.png is no PNG"; fail=1
  fi
done
made="$(find "$out/pictures" -name '*.png' | wc -l)"
[ "$made" -eq "${#expected[@]}" ] || { echo "FAIL $made pictures, ${#expected[@]} expected"; fail=1; }
[ "$fail" -eq 0 ] && echo "ok   ${#expected[@]} pictures"
exit "$fail"
