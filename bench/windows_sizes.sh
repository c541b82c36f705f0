#!/bin/bash
# SPDX-FileCopyrightText: 2026 The Zelvane developers
# SPDX-License-Identifier: MIT
#
# What each part of the Windows programs costs: builds the `windows` preset,
# prints the size of zelvane.exe and TAVIK.EXE, then links each again with a
# link map (-Wl,-Map, unstripped, into a temporary folder) and sums the bytes
# of code and data the map gives each library, largest first.
#   bench/windows_sizes.sh [BUILD-FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build-windows}
cmake --preset windows -B "$out" >/dev/null
cmake --build "$out" --target zelvane tavik >/dev/null
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for target in zelvane tavik; do
    command=$(ninja -C "$out" -t commands "$target" | tail -1)
    program=$(sed -E 's/.* -o ([^ ]+) .*/\1/' <<<"$command")
    echo "$program: $(stat -c %s "$out/$program") bytes"
    # The same link with a map, unstripped, its program into the scratch folder.
    command=${command// -s / -Wl,-Map,$scratch/$target.map }
    (cd "$out" && eval "${command// -o $program / -o $scratch/$target.exe }")
    python3 - "$scratch/$target.map" <<'PYTHON'
import collections, re, sys
# Input sections of code and data ("text", "rdata", "data", "pdata", "xdata"),
# a line each or their name on a line of its own, summed per archive.
kinds = ("text", "rdata", "data", "pdata", "xdata")
lines = open(sys.argv[1]).read().split("Linker script and memory map", 1)[1].splitlines()
whole = re.compile(r"^ \.(\w+)\S*\s+0x[0-9a-f]+\s+(0x[0-9a-f]+)\s+(\S.*)$")
tail = re.compile(r"^\s+0x[0-9a-f]+\s+(0x[0-9a-f]+)\s+(\S.*)$")
cost = collections.Counter()
for i, line in enumerate(lines):
    m = whole.match(line)
    if m:
        kind, size, source = m.groups()
    else:
        name = re.match(r"^ \.(\w+)\S*$", line)
        after = tail.match(lines[i + 1]) if name and i + 1 < len(lines) else None
        if not after:
            continue
        kind, (size, source) = name.group(1), after.groups()
    if kind in kinds:
        cost[source.split("(")[0].rsplit("/", 1)[-1]] += int(size, 16)
for library, size in cost.most_common(12):
    print(f"  {size:8,d}  {library}")
PYTHON
done
