#!/bin/bash
# SPDX-FileCopyrightText: 2026 The Zelvane developers
# SPDX-License-Identifier: MIT
#
# Key latency and time to exit against the length of the text in the box
# (bench/text_box.c), on a private Xvfb with openbox: Zelvane built in
# Release into build-bench/ (or $ZELVANE_BENCH_BUILD), and with --windows the
# Windows form from build-windows/ under Wine (in a prefix of its own in the
# bench's build folder).
#   bench/text_box.sh [--windows] [ROUNDS [NAME=COMMAND...]]    ROUNDS default 3
# NAME=COMMAND, when given, are measured instead, interleaved (to compare
# builds, say). Prints one table per program and text; raw figures go to
# results/ in the bench's build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
windows=0
if [[ ${1:-} == --windows ]]; then windows=1; shift; fi
rounds=${1:-3}
shift || true
sizes=10000,100000,131072,1000000,5000000

ensure_packages "${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}" "${WITH_X_PACKAGES[@]}" "${BENCH_PACKAGES[@]}"
out=${ZELVANE_BENCH_BUILD:-build-bench}
cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELVANE_BUILD_BENCH=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$out" >/dev/null
results=$out/results
mkdir -p "$results"
bench=$out/bin/bench_text_box
programs=("zelvane=$out/bin/zelvane")
if ((windows)); then
    [[ -x build-windows/bin/zelvane.exe ]] || { echo "build the Windows form first: cmake --preset windows && cmake --build --preset windows" >&2; exit 1; }
    export WINEPREFIX=$PWD/$out/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
    programs=("zelvane.exe under Wine=wine build-windows/bin/zelvane.exe")
fi
if [[ $# -gt 0 ]]; then programs=("$@"); fi

run() { # text
    local raw=$results/text_box-$1.txt
    if ((windows)); then
        # shellcheck disable=SC2016  # expanded by the inner shell
        scripts/with-x sh -c '[ -d "$WINEPREFIX" ] || { wineboot --init >/dev/null 2>&1; wineserver -w; }
            "$@"; status=$?; wineserver -k; exit $status' bench \
            "$bench" -r "$rounds" -t "$1" "$sizes" "${programs[@]}" >"$raw" 2>/dev/null
    else
        scripts/with-x "$bench" -r "$rounds" -t "$1" "$sizes" "${programs[@]}" >"$raw" 2>/dev/null
    fi
    /usr/bin/python3 - "$raw" "$1" <<'PY'
import re, statistics, sys
runs = {}
for line in open(sys.argv[1]):
    m = re.match(r"^(.*\S) (\d+) (\S+) \d+ (-?[\d.]+) (-?[\d.]+)$", line.strip())
    if not m:
        continue  # a message from a program or a daemon
    name, size, what, ms, cpu = m.groups()
    runs.setdefault(name, {}).setdefault(int(size), {}).setdefault(what, []).append((float(ms), float(cpu)))
keys = ["Left", "BackSpace", "a", "Alt", "paste"]
for name, sizes in runs.items():
    print(f"== {name}, {sys.argv[2]} text: median ms from the key to idle (CPU ms of the UI thread); "
          "exits: ms to the process's end (to the window's)")
    print("| bytes | " + " | ".join(keys) + " | exit by Alt+X | exit by close box |")
    print("|---:|" + "---:|" * (len(keys) + 2))
    for size in sorted(sizes):
        cells = []
        for key in keys:
            r = sizes[size].get(key, [])
            cells.append(f"{statistics.median(x[0] for x in r):.1f} ({statistics.median(x[1] for x in r):.1f})"
                         if r else "–")
        for what in ("exit-alt-x", "exit-close-box"):
            r = sizes[size].get(what, [])
            timeouts = sum(1 for x in r if x[0] < 0)
            done = [x for x in r if x[0] >= 0]
            cell = (f"{statistics.median(x[0] for x in done):.1f} ({statistics.median(x[1] for x in done):.1f})"
                    if done else "–")
            cells.append(cell + (f", {timeouts} timed out" if timeouts else ""))
        print(f"| {size:,} | " + " | ".join(cells) + " |")
    print()
PY
}

run ascii
run mixed
