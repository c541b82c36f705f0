#!/bin/bash
# SPDX-FileCopyrightText: 2026 The Zelvane developers
# SPDX-License-Identifier: MIT
# Builds the .deb packages with CPack and checks them: lintian reports no
# error and no warning, the control fields are right, and apt can install them.
#   check_deb.sh BUILD_DIR
# A tool missing skips (status 77), or fails in CI.
set -euo pipefail
build=$(cd "$1" && pwd)
# shellcheck source=scripts/lib.sh
. "$(dirname "$0")/../../scripts/lib.sh"
require_tool cpack cmake
require_tool lintian lintian
require_tool dpkg-shlibdeps dpkg-dev
require_tool file file
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$out" && cpack -G DEB --config "$build/CPackConfig.cmake" >cpack.log 2>&1) || { cat "$out/cpack.log"; exit 1; }
main=$out/zelvane_1.2.0.5_amd64.deb
encoder=$out/zelvane-tavik_1.2.0.5_amd64.deb
[[ -f $main && -f $encoder ]] || { ls "$out"; exit 1; }

field() { dpkg-deb -f "$1" "$2"; }
check() { # description actual expected-regex
    [[ $2 =~ $3 ]] || { echo "$1: '$2' does not match '$3'"; exit 1; }
}
check "zelvane Version" "$(field "$main" Version)" '^1\.2\.0\.5$'
check "zelvane-tavik Version" "$(field "$encoder" Version)" '^1\.2\.0\.5$'
check "zelvane Depends" "$(field "$main" Depends)" 'libqt6widgets6 \(>= [0-9.]+\)'
check "zelvane Depends" "$(field "$main" Depends)" 'libc6 \(>= [0-9.]+\)'
check "zelvane-tavik Depends" "$(field "$encoder" Depends)" 'libqt6widgets6'
check "zelvane Recommends" "$(field "$main" Recommends)" '^zelvane-tavik$'
check "zelvane Section" "$(field "$main" Section)" '^utils$'
check "extended description" "$(field "$main" Description | sed -n 2p)" '^ Zelvane shows'
# Stripped binaries.
dpkg-deb -x "$main" "$out/x"
file "$out/x/usr/bin/zelvane" | grep -q ', stripped' || { echo "zelvane is not stripped"; exit 1; }

# No errors and no warnings; informational tags are printed for the record.
# Lintian keeps its scratch files in TMPDIR (and leaves some): in ours.
mkdir "$out/tmp"
TMPDIR=$out/tmp lintian --fail-on error,warning --info --display-info --tag-display-limit 0 "$main" "$encoder"
apt-get install --simulate "$main" "$encoder" >"$out/apt.log" 2>&1 || { cat "$out/apt.log"; exit 1; }
echo "deb packages: all checks passed"
