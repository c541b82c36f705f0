#!/bin/bash
# SPDX-FileCopyrightText: 2026 The Zelvane developers
# SPDX-License-Identifier: MIT
#
# The Windows programs' start under Wine beside minimal Win32 windows
# (bench/win32/): from the exec to the window mapped and made the active
# window by the window manager, as bench_startup measures on X (a private
# Xvfb with openbox). zelvane.exe and TAVIK.EXE on a small file, against the
# minimal window as it stands and with the common controls 6 manifest; one
# Wine server kept running for all, so that none pays for its start.
#   bench/windows_start.sh [ROUNDS [NAME=COMMAND...]]      ROUNDS default 21
# NAME=COMMAND, when given, are measured as well, interleaved (another
# build's program, say). Prints the median of each round's ratio to the
# manifest window; raw figures in build-bench/results/windows_start.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
rounds=${1:-21}
shift || true
ensure_packages "${BUILD_PACKAGES[@]}" "${WITH_X_PACKAGES[@]}" "${BENCH_PACKAGES[@]}"
linux=${ZELVANE_BENCH_BUILD:-build-bench}
windows=build-bench-windows
cmake -S . -B "$linux" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELVANE_BUILD_BENCH=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$linux" --parallel 4 --target bench_startup >/dev/null
cmake -S . -B "$windows" -G Ninja --toolchain cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
    -DZELVANE_BUILD_BENCH=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$windows" --parallel 4 >/dev/null
results=$linux/results
mkdir -p "$results"
printf 'a\n' >"$windows/small.txt"

export WINEPREFIX=$PWD/$linux/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
bin=$windows/bin
programs=(
    "minimal=env -u TMPDIR wine $bin/bench_minimal_win32.exe"
    "minimal v6=env -u TMPDIR wine $bin/bench_minimal_win32_v6.exe"
    "zelvane.exe=env -u TMPDIR wine $bin/zelvane.exe"
    "TAVIK.EXE small.txt=env -u TMPDIR wine $windows/tavik-bin/TAVIK.EXE $windows/small.txt"
    "$@"
)
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
# shellcheck disable=SC2016  # expanded by the inner shell
scripts/with-x bash -c '. tests/windows/wine-env.sh
    [[ -d $WINEPREFIX ]] || wine_init_prefix
    wineserver -p   # kept running: no program pays for its start
    "$@"; status=$?; wineserver -k; exit $status' bench \
    "$linux/bin/bench_startup" "$rounds" "${programs[@]}" \
    2>/dev/null >"$results/windows_start.txt"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
/usr/bin/python3 - "$results/windows_start.txt" <<'PY'
import re, statistics, sys
runs = {}
for line in open(sys.argv[1]):
    if not re.match(r"^\S.* \d+ -?[\d.]+ -?\d+ -?\d+$", line.strip()):
        continue  # a message from a program or a daemon
    *name, rnd, ms, _rss, _anon = line.split()
    runs.setdefault(" ".join(name), {})[int(rnd)] = float(ms)
base = runs["minimal v6"]
print(f"{'program':<28}{'median ms':>10}{'p10-p90 ms':>16}{'x minimal v6 (median of rounds)':>34}")
for name, r in runs.items():
    times = sorted(t for t in r.values() if t >= 0)
    ratios = sorted(r[k] / base[k] for k in r if r[k] >= 0 and base.get(k, -1) > 0)
    p10, p90 = times[len(times) // 10], times[(len(times) * 9) // 10]
    failed = len(r) - len(times)
    print(f"{name:<28}{statistics.median(times):>10.1f}{p10:>8.1f}-{p90:<7.1f}{statistics.median(ratios):>34.3f}"
          + (f"  ({failed} timed out)" if failed else ""))
PY
