#!/usr/bin/env bash
# Writes src/ui/desktop/startup_order.txt: the code sections of the functions that the program
# runs from its start to its main window shown and painted (with --fake-cloud), in address order. A Release
# link lays them out side by side (CMakeLists.txt), so that a start touches a few runs of the
# program's code instead of all of them. Sections that a later change renames are skipped by the
# linker; run this again after changes that move much of the start's code.
#   scripts/startup-order.sh [Release build folder, build/bench by default]
# Needs valgrind, Xvfb and python3.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath -m "${1:-$root/build/bench}")"
for tool in valgrind callgrind_control Xvfb python3; do
  command -v "$tool" >/dev/null || { echo "startup-order: $tool is missing" >&2; exit 1; }
done

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPENLARK_TESTS=OFF >/dev/null
cmake --build "$build" --target penlark
program="$build/src/ui/desktop/penlark"
map="$build/src/ui/desktop/penlark.map"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/home"

# The program under callgrind on a virtual X server of its own; the profile is dumped once the
# window is shown and painted, then the program is ended.
profile() {
  HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/home" \
    QT_QPA_PLATFORM=xcb valgrind --tool=callgrind --demangle=no \
    --callgrind-out-file="$work/callgrind.out.%p" "$program" --fake-cloud >"$work/log" 2>&1 &
  local pid=$!
  for _ in $(seq 1 600); do
    grep -q "Main window shown" "$work/log" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
  done
  grep -q "Main window shown" "$work/log" || { cat "$work/log" >&2; kill "$pid"; return 1; }
  # The window's first paint follows the line; under callgrind it takes well under this.
  sleep 3
  callgrind_control -d "$pid" >/dev/null
  kill "$pid"
  wait "$pid" 2>/dev/null || true
}
export -f profile
export work program
"$root/scripts/with-xvfb.sh" bash -c profile

python3 - "$work" "$program" "$map" "$root/src/ui/desktop/startup_order.txt" <<'EOF'
import bisect, glob, re, subprocess, sys
work, program, map_file, out = sys.argv[1:]

# The functions of the program that ran: callgrind names files and functions once, then by id.
ran, names, objects, current = set(), {}, {}, None
for dump in glob.glob(f"{work}/callgrind.out*"):
    for line in open(dump, errors="replace"):
        m = re.match(r"^(ob|fn|cob|cfn)=\((\d+)\)(?: (.*))?$", line.rstrip("\n"))
        if not m:
            continue
        kind, key, name = m.groups()
        table = objects if kind in ("ob", "cob") else names
        if name is not None:
            table[key] = name
        if kind == "ob":
            current = objects[key]
        elif kind == "fn" and current == program:
            ran.add(names[key])

# Their addresses, and the input sections of the link map that hold them (a long section name
# stands on a line of its own, its address and size on the next).
addresses = {}
for line in subprocess.run(["nm", program], capture_output=True, text=True).stdout.splitlines():
    parts = line.split()
    if len(parts) == 3 and parts[1] in "tTwWiI":
        addresses[parts[2]] = int(parts[0], 16)
sections, lines = [], open(map_file).read().splitlines()
for i, line in enumerate(lines):
    if not line.startswith(" .text"):
        continue
    name, *rest = line.split()
    if not rest and i + 1 < len(lines):
        rest = lines[i + 1].split()
    if len(rest) >= 2 and rest[0].startswith("0x") and int(rest[1], 16):
        sections.append((int(rest[0], 16), int(rest[1], 16), name))
sections.sort()
starts = [s[0] for s in sections]

found = {}
for function in ran:
    address = addresses.get(function)
    if address is None:
        continue
    k = bisect.bisect_right(starts, address) - 1
    if k >= 0 and address < sections[k][0] + sections[k][1]:
        found.setdefault(sections[k][2], sections[k][0])
with open(out, "w") as f:
    for name in sorted(found, key=found.get):
        f.write(name + "\n")
print(f"startup-order: {len(found)} sections of {len(ran)} functions run at start -> {out}")
EOF
