#!/bin/bash
# SPDX-FileCopyrightText: 2026 The Zelvane developers
# SPDX-License-Identifier: MIT
#
# TAVIK.EXE on three kinds of text beside the floor of writing its output:
# English prose, digits, and a mixed-script text in which about half the
# characters have no Morse code (Cyrillic, Greek, Arabic, Han, Devanagari
# and emoji between Latin words). The floor is `cat` of the encoder's own
# output into a new file in the same folder (tmpfs when /dev/shm has room),
# so both move the same bytes. Runs are interleaved; medians are given.
#   bench/encoder_floor.sh [SIZE_MB] [ROUNDS [NAME=ENCODER...]]   (default 8 MiB, 7 rounds)
# The encoder is build/bin/TAVIK.EXE, or $ZELVANE_BENCH_ENCODER; NAME=ENCODER,
# when given, are measured instead, interleaved (another build's, say). Each
# ratio is the median of the rounds' ratios to the floor run in the same round.
set -euo pipefail
cd "$(dirname "$0")/.."
size_mb=${1:-8}
rounds=${2:-7}
encoder=${ZELVANE_BENCH_ENCODER:-build/bin/TAVIK.EXE}
encoders=("${@:3}")
[[ ${#encoders[@]} -gt 0 ]] || encoders=("TAVIK.EXE=$encoder")
for named in "${encoders[@]}"; do
    [[ -x ${named#*=} ]] || { echo "build first: cmake --preset dev && cmake --build --preset dev" >&2; exit 1; }
done
[[ -x /usr/bin/time ]] || { echo "needs the 'time' package" >&2; exit 1; }

base=/dev/shm
[[ -w $base && $(df -Pm "$base" | awk 'NR==2{print $4}') -gt $((size_mb * 40)) ]] || base=${TMPDIR:-/var/tmp}
work=$(mktemp -d "$base/tavik-floor.XXXXXX")
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 - "$work" "$size_mb" <<'PY'
import random, sys
folder, size_mb = sys.argv[1], int(sys.argv[2])
size = size_mb * 1024 * 1024
random.seed(1)
def write(name, make_line):
    with open(f"{folder}/{name}.txt", "wb") as f:
        written = 0
        while written < size:
            line = (make_line() + "\n").encode()
            f.write(line)
            written += len(line)
prose = ("the quick brown fox jumps over lazy dog Morse code was used for telegraphy in 1844 "
         "and still is, today: radio amateurs send CQ DE 73! Who? (we) say \"hello\" = + @ / - _ & ;").split()
write("prose", lambda: " ".join(random.choice(prose) for _ in range(random.randint(3, 14))))
write("digits", lambda: " ".join(str(random.randint(0, 10**9)) for _ in range(random.randint(3, 14))))
# Half the characters have no code: each coded Latin word is followed by a
# word of as many characters from another script.
others = ["привет мир", "καλημέρα κόσμε", "مرحبا بالعالم", "你好世界中文字符", "नमस्ते दुनिया", "😀🎉🚀🌍", "Ünïcödé ñ"]
latin = "the quick brown fox jumps over lazy dog radio amateurs send CQ".split()
def mixed():
    words = []
    for _ in range(random.randint(3, 10)):
        w = random.choice(latin)
        o = "".join(random.choice(random.choice(others).replace(" ", "")) for _ in range(len(w)))
        words += [w, o]
    return " ".join(words)
write("mixed", mixed)
PY

# Interleaved rounds of the encoder and the floor, timed by one Python
# process: wall time, CPU time (user + system) and peak RSS of each child.
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
/usr/bin/python3 - "$work" "$rounds" "${encoders[@]}" <<'PY'
import os, statistics, subprocess, sys, time
folder, rounds, named = sys.argv[1], int(sys.argv[2]), [a.split("=", 1) for a in sys.argv[3:]]
kinds = ["prose", "digits", "mixed"]
env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
def run(argv, stdout=subprocess.DEVNULL):
    start = time.perf_counter()
    child = subprocess.Popen(argv, stdout=stdout, stderr=subprocess.DEVNULL, env=env)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    assert status == 0, argv
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss
results = {}
for _ in range(rounds):
    for kind in kinds:
        text, morse, copy = (f"{folder}/{kind}{e}" for e in (".txt", ".txt.morse", ".copy"))
        for name, encoder in named:
            if os.path.exists(morse):
                os.unlink(morse)
            results.setdefault((kind, name), []).append(run([encoder, text]))
        if os.path.exists(copy):
            os.unlink(copy)
        with open(copy, "wb") as out:
            results.setdefault((kind, "floor"), []).append(run(["cat", morse], stdout=out))
print(f"medians of {rounds} interleaved rounds; ratios: medians of each round's")
print(f"{'text':7} {'encoder':12} {'in MiB':>7} {'out MiB':>8} {'enc ms':>8} {'floor ms':>9} {'x floor':>8} {'enc cpu':>8} {'floor cpu':>9} {'x cpu':>6} {'RSS MiB':>8}")
for kind in kinds:
    f = results[kind, "floor"]
    for name, _ in named:
        e = results[kind, name]
        ew, ec, er = (statistics.median(x[i] for x in e) for i in range(3))
        fw, fc = (statistics.median(x[i] for x in f) for i in range(2))
        wall_ratio = statistics.median(a[0] / b[0] for a, b in zip(e, f))
        cpu_ratio = statistics.median(a[1] / max(b[1], 1e-6) for a, b in zip(e, f))
        size_in = os.path.getsize(f"{folder}/{kind}.txt") / 2**20
        size_out = os.path.getsize(f"{folder}/{kind}.txt.morse") / 2**20
        print(f"{kind:7} {name:12} {size_in:7.1f} {size_out:8.1f} {ew*1e3:8.1f} {fw*1e3:9.1f} {wall_ratio:8.2f} {ec*1e3:8.1f} {fc*1e3:9.1f} {cpu_ratio:6.2f} {er/1024:8.1f}")
PY
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
