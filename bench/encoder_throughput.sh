#!/bin/bash
# SPDX-FileCopyrightText: 2026 The Zelvane developers
# SPDX-License-Identifier: MIT
#
# Throughput and peak memory of TAVIK.EXE beside bsdgames' `morse -s` and
# `tr a-z A-Z` on the same text, each writing its output to a file in the same
# folder (tmpfs when /dev/shm has room, so the disk does not set the pace).
#   bench/encoder_throughput.sh [SIZE_MB]      (default 256)
set -euo pipefail
cd "$(dirname "$0")/.."
size_mb=${1:-256}
encoder=${ZELVANE_BENCH_ENCODER:-build/bin/TAVIK.EXE}
[[ -x $encoder ]] || { echo "build first: cmake --preset dev && cmake --build --preset dev" >&2; exit 1; }
morse=$(command -v morse || echo /usr/games/morse)
[[ -x $morse ]] || { echo "needs bsdgames (morse) for the comparison" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "needs the 'time' package" >&2; exit 1; }

base=/dev/shm
[[ -w $base && $(df -Pm "$base" | awk 'NR==2{print $4}') -gt $((size_mb * 12)) ]] || base=${TMPDIR:-/var/tmp}
work=$(mktemp -d "$base/tavik-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# A mixed English text: letters of both cases, figures, punctuation, lines.
/usr/bin/python3 - "$work" "$size_mb" <<'PY'
import random, sys
folder, size_mb = sys.argv[1], int(sys.argv[2])
random.seed(1)
words = ("the quick brown fox jumps over lazy dog Morse code was used for telegraphy in 1844 "
         "and still is, today: radio amateurs send CQ DE 73! Who? (we) say \"hello\" = + @ / - _ & ; $").split()
lines = [" ".join(random.choice(words) for _ in range(random.randint(3, 14))) for _ in range(20000)]
block = ("\n".join(lines) + "\n").encode()
with open(f"{folder}/big.txt", "wb") as f:
    for _ in range(size_mb * 1024 * 1024 // len(block) + 1):
        f.write(block)
with open(f"{folder}/small.txt", "wb") as f:
    f.write(block[:1 << 20])
PY
input_bytes=$(stat -c %s "$work/big.txt")

# Best of three wall times; peak RSS from the same run.
measure() { # name command...
    local name=$1 best="" rss="" t r
    shift
    for _ in 1 2 3; do
        # No older output to free inside the timed run.
        rm -f "$work/big.txt.morse" "$work/big.bsd" "$work/big.tr" "$work/small.txt.morse"
        /usr/bin/time -o "$work/time" -f "%e %M" "$@" >/dev/null 2>&1
        read -r t r <"$work/time"
        if [[ -z $best ]] || awk -v a="$t" -v b="$best" 'BEGIN{exit !(a<b)}'; then best=$t; rss=$r; fi
    done
    printf "%s %s %s\n" "$name" "$best" "$rss"
}

results=$(
    export QT_QPA_PLATFORM=offscreen
    measure "TAVIK.EXE" env -u DISPLAY -u WAYLAND_DISPLAY "$encoder" "$work/big.txt"
    measure "morse -s" sh -c "'$morse' -s < '$work/big.txt' > '$work/big.bsd'"
    measure "tr a-z A-Z" sh -c "tr a-z A-Z < '$work/big.txt' > '$work/big.tr'"
)
small=$(measure "TAVIK.EXE 1 MB" env -u DISPLAY -u WAYLAND_DISPLAY "$encoder" "$work/small.txt")
env -u DISPLAY -u WAYLAND_DISPLAY "$encoder" "$work/big.txt" >/dev/null
output_bytes=$(stat -c %s "$work/big.txt.morse")

echo "Input: $((input_bytes / 1048576)) MiB of text in $base; TAVIK.EXE's output: $((output_bytes / 1048576)) MiB"
printf "%-16s %10s %12s %14s %14s\n" program seconds "MB/s in" "x morse -s" "peak RSS KiB"
morse_time=$(awk '$1=="morse"{print $(NF-1)}' <<<"$results")
while read -r line; do
    name=$(sed -E 's/ [0-9.]+ [0-9]+$//' <<<"$line")
    read -r t rss <<<"$(awk '{print $(NF-1), $NF}' <<<"$line")"
    awk -v n="$name" -v t="$t" -v r="$rss" -v b="$input_bytes" -v m="$morse_time" \
        'BEGIN{printf "%-16s %10.3f %12.1f %14.1f %14d\n", n, t, b/t/1e6, m/t, r}'
done <<<"$results"
small_rss=$(awk '{print $NF}' <<<"$small")
echo "TAVIK.EXE peak RSS on 1 MiB: $small_rss KiB"
