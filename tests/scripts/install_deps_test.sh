#!/usr/bin/env bash
# install-deps.sh checks only names that real packages carry, and installs nothing when all of
# them are installed. apt-get and sudo are stand-ins that record their calls.
set -euo pipefail
script="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"

stub() {  # name, body
  printf '#!/usr/bin/env bash\n%s\n' "$2" >"$work/bin/$1"
  chmod +x "$work/bin/$1"
}
stub apt-get "echo \"apt-get \$*\" >>'$work/calls'"
stub sudo "echo \"sudo \$*\" >>'$work/calls'; \"\$@\""

# 1. Every name the script checks is a package of its own, not a name another one provides
#    (dpkg never reports those as installed). A dpkg-query stand-in collects the names.
stub dpkg-query "echo \"\${!#}\" >>'$work/names'; printf 'install ok installed'"
PATH="$work/bin:$PATH" bash "$script"
[ -s "$work/names" ] || { echo "the script checked no package"; exit 1; }
# One look-up for all names; a name that only others provide shows no stanza of its own.
mapfile -t names <"$work/names"
apt-cache show --no-all-versions "${names[@]}" 2>/dev/null | sed -n 's/^Package: //p' \
  >"$work/real" || true
if [ ! -s "$work/real" ]; then
  echo "skipped: apt has no package lists here"
  exit 77
fi
status=0
for name in "${names[@]}"; do
  if ! grep -qx -- "$name" "$work/real"; then
    echo "not a real package name: $name"
    status=1
  fi
done
[ "$status" -eq 0 ] || exit 1
rm "$work/bin/dpkg-query"

# 2. With everything installed, a run installs nothing: no apt-get, no sudo.
for name in "${names[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q "install ok installed"; then
    echo "skipped: $name is not installed on this computer"
    exit 77
  fi
done
PATH="$work/bin:$PATH" bash "$script"
if [ -s "$work/calls" ]; then
  echo "a run with everything installed still called:"
  cat "$work/calls"
  exit 1
fi
echo "ok"
