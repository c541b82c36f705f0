#!/bin/bash
# SPDX-FileCopyrightText: 2026 The Zelvane developers
# SPDX-License-Identifier: MIT
# The Debian packages as scripts/package builds them from debian/ (without the
# package build's own tests, which the other tests cover): lintian, pedantic
# and with informational tags, reports nothing on the source package, the
# .changes and both .debs; each package holds exactly its files; the control
# fields are right; and apt can install them.
#   check_deb.sh              builds them with scripts/package into a folder of its own
#   check_deb.sh --built DIR  checks the ones built into DIR
# A tool missing skips (status 77), or fails in CI.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=scripts/lib.sh
. "$top/scripts/lib.sh"
require_tool lintian lintian
require_tool dpkg-buildpackage dpkg-dev
require_tool dh debhelper
require_tool file file
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
if [[ ${1:-} == --built ]]; then
    built=$(cd "$2" && pwd)
else
    built=$out/packages
    "$top/scripts/package" --no-check --out "$built" >"$out/package.log" 2>&1 || { cat "$out/package.log"; exit 1; }
fi
version=$(dpkg-parsechangelog -l "$top/debian/changelog" -S Version)
arch=$(dpkg --print-architecture)
main=$built/zelvane_${version}_$arch.deb
encoder=$built/zelvane-tavik_${version}_$arch.deb
[[ -f $main && -f $encoder ]] || { ls "$built"; exit 1; }

field() { dpkg-deb -f "$1" "$2"; }
check() { # description actual expected-regex
    [[ $2 =~ $3 ]] || { echo "$1: '$2' does not match '$3'"; exit 1; }
}
check "zelvane Version" "$(field "$main" Version)" '^1\.2\.0\.5$'
check "zelvane-tavik Version" "$(field "$encoder" Version)" '^1\.2\.0\.5$'
for package in "$main" "$encoder"; do
    name=$(field "$package" Package)
    depends=$(field "$package" Depends)
    check "$name Depends" "$depends" 'libqt6widgets6 \(>= [0-9.]+\)'
    check "$name Depends" "$depends" 'libc6 \(>= [0-9.]+\)'
    # The Qt it was built with, exactly: the private interface it uses.
    check "$name Depends" "$depends" 'qt6-base-(private-)?abi \(= [0-9.]+\)'
    check "$name Section" "$(field "$package" Section)" '^utils$'
done
check "zelvane-tavik Multi-Arch" "$(field "$encoder" Multi-Arch)" '^foreign$'
check "zelvane Homepage" "$(field "$main" Homepage)" '^https://zelvane\.org/$'
check "zelvane Recommends" "$(field "$main" Recommends)" '^zelvane-tavik$'
check "extended description" "$(field "$main" Description | sed -n 2p)" '^ Zelvane shows'

# Each package's files, exactly.
files() { dpkg-deb -c "$1" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' | LC_ALL=C sort; }
expect_files() { # package expected-list
    if [[ $(files "$1") != "$(LC_ALL=C sort <<<"$2")" ]]; then
        echo "$(basename "$1") holds other files than expected:"
        diff <(LC_ALL=C sort <<<"$2") <(files "$1") || true
        exit 1
    fi
}
expect_files "$main" "usr/bin/zelvane
usr/share/applications/org.zelvane.zelvane.desktop
usr/share/doc/zelvane/changelog.gz
usr/share/doc/zelvane/copyright
usr/share/icons/hicolor/32x32/apps/org.zelvane.zelvane.png
usr/share/icons/hicolor/64x64/apps/org.zelvane.zelvane.png
usr/share/icons/hicolor/scalable/apps/org.zelvane.zelvane.svg
usr/share/man/man1/zelvane.1.gz
usr/share/metainfo/org.zelvane.zelvane.metainfo.xml"
expect_files "$encoder" "usr/bin/TAVIK.EXE
usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/zelvane/tavik-window.so
usr/share/applications/org.zelvane.tavik.desktop
usr/share/doc/zelvane-tavik/changelog.gz
usr/share/doc/zelvane-tavik/copyright
usr/share/icons/hicolor/32x32/apps/org.zelvane.tavik.png
usr/share/icons/hicolor/64x64/apps/org.zelvane.tavik.png
usr/share/icons/hicolor/scalable/apps/org.zelvane.tavik.svg
usr/share/man/man1/TAVIK.EXE.1.gz"
# Stripped binaries, their debugging symbols in the -dbgsym packages.
dpkg-deb -x "$main" "$out/x"
dpkg-deb -x "$encoder" "$out/x"
# Each package's desktop entry names an icon that the same package holds.
for package in "$main" "$encoder"; do
    entry=$(files "$package" | grep '^usr/share/applications/.*\.desktop$')
    icon=$(sed -n 's/^Icon=//p' "$out/x/$entry")
    files "$package" | grep -q "^usr/share/icons/hicolor/.*/apps/$icon\.\(png\|svg\)$" \
        || { echo "$(basename "$package"): $entry names the icon $icon, which the package does not hold"; exit 1; }
done
for program in usr/bin/zelvane usr/bin/TAVIK.EXE usr/lib/*/zelvane/tavik-window.so; do
    # shellcheck disable=SC2086  # the pattern names one file
    file $out/x/$program | grep -q ', stripped' || { echo "$program is not stripped"; exit 1; }
done

# Nothing at all, informational and pedantic tags included. Lintian keeps its
# scratch files in TMPDIR (and leaves some): in ours. The package follows
# Debian 13's policy, debhelper and dpkg. Debian 12's lintian knows its own
# policy, 4.6.2, as the newest. The testing release (no VERSION_ID yet) has a
# newer policy and debhelper compatibility level, and a dpkg whose defaults
# make the fields Priority: optional and Rules-Requires-Root: no redundant
# (Debian 12's dpkg has no such defaults): its lintian's tags for these alone
# are let pass.
mkdir "$out/tmp"
suppress=()
# shellcheck disable=SC1091  # the running system's
case $(. /etc/os-release && echo "${VERSION_ID:-}") in
    12) suppress=(--suppress-tags newer-standards-version) ;;
    "")
        tags="out-of-date-standards-version,package-uses-old-debhelper-compat-version"
        tags+=",redundant-priority-optional-field,redundant-rules-requires-root-no-field"
        suppress=(--suppress-tags "$tags")
        ;;
esac
TMPDIR=$out/tmp lintian --pedantic --info --display-info --tag-display-limit 0 "${suppress[@]}" \
    --fail-on error,warning,info,pedantic \
    "$built/zelvane_$version.dsc" "$built/zelvane_${version}_$arch.changes" "$main" "$encoder"
apt-get install --simulate "$main" "$encoder" >"$out/apt.log" 2>&1 || { cat "$out/apt.log"; exit 1; }
echo "deb packages: all checks passed"
