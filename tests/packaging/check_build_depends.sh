#!/bin/bash
# SPDX-FileCopyrightText: 2026 The Zelvane developers
# SPDX-License-Identifier: MIT
# The Debian packages a build takes, named twice: in scripts/lib.sh for the
# scripts (BUILD_PACKAGES) and in debian/control's Build-Depends for the
# package build. They name the same packages, name by name, but for these:
# - g++ in BUILD_PACKAGES alone: a package build has build-essential, which
#   brings it, without naming it;
# - debhelper-compat in Build-Depends alone: the package build's own tool,
#   debhelper in PACKAGE_PACKAGES;
# - the <!nocheck> ones in Build-Depends alone: what the package build's tests
#   need, each in PACKAGE_PACKAGES.
#   check_build_depends.sh SOURCE_DIR
set -euo pipefail
source=$1
# shellcheck source=scripts/lib.sh
. "$source/scripts/lib.sh"

# Build-Depends as "NAME" or "NAME <profile>" lines, without versions.
build_depends=$(sed -n '/^Build-Depends:/,/^[^ ]/{/^ /p}' "$source/debian/control" \
    | tr ',' '\n' | sed 's/([^)]*)//g; s/^ *//; s/ *$//; s/  */ /g' | grep -v '^$')
plain=$(grep -v '<' <<<"$build_depends" | grep -vx 'debhelper-compat' | sort)
for_tests=$(grep '<!nocheck>' <<<"$build_depends" | cut -d' ' -f1 | sort)
scripts=$(printf '%s\n' "${BUILD_PACKAGES[@]}" | grep -vx 'g++' | sort)
status=0
if [[ $plain != "$scripts" ]]; then
    echo "BUILD_PACKAGES (without g++) and Build-Depends (without debhelper-compat and <!nocheck>) differ:"
    echo "only in scripts/lib.sh: $(comm -23 <(echo "$scripts") <(echo "$plain") | tr '\n' ' ')"
    echo "only in debian/control: $(comm -13 <(echo "$scripts") <(echo "$plain") | tr '\n' ' ')"
    status=1
fi
[[ " ${BUILD_PACKAGES[*]} " == *" g++ "* ]] || { echo "BUILD_PACKAGES lacks g++"; status=1; }
grep -qx 'debhelper-compat' <<<"$build_depends" || { echo "Build-Depends lacks debhelper-compat"; status=1; }
for package in debhelper $for_tests; do
    if [[ " ${PACKAGE_PACKAGES[*]} " != *" $package "* ]]; then
        echo "$package is in Build-Depends for the package build (or its tests), not in PACKAGE_PACKAGES"
        status=1
    fi
done
if (( status == 0 )); then
    echo "BUILD_PACKAGES and Build-Depends agree: $(tr '\n' ' ' <<<"$plain")"
fi
exit "$status"
