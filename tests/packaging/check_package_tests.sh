#!/bin/bash
# SPDX-FileCopyrightText: 2026 The Zelvane developers
# SPDX-License-Identifier: MIT
# The tests a Debian package build runs (debian/rules, dh_auto_test): every
# logic and widget test of this build, which need neither a display nor a
# tool the build lacks, and no other. A label set that shrank would let a
# broken window into a package unseen. The rule's own commands are listed
# with make and run with ctest listing the tests (-N) in this build folder.
#   check_package_tests.sh SOURCE_DIR BUILD_DIR
# A tool missing skips (status 77), or fails in CI.
set -euo pipefail
source=$1
build=$2
# shellcheck source=scripts/lib.sh
. "$source/scripts/lib.sh"
require_tool make make
[[ -f /usr/share/dpkg/architecture.mk ]] || require_tool dpkg-architecture dpkg-dev
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The rule tests in obj-HOST_TYPE: here that is this build.
ln -s "$build" "$work/obj-zelvane"
commands=$(cd "$work" && env -u DEB_BUILD_OPTIONS make -s -n -f "$source/debian/rules" \
    DEB_HOST_GNU_TYPE=zelvane override_dh_auto_test)
if [[ $commands != *ctest* ]]; then
    echo "debian/rules runs no ctest in dh_auto_test; its commands:"
    echo "$commands"
    exit 1
fi

ctest() { command ctest -N "$@"; }
listed() { sed -n 's/^ *Test *#[0-9]*: //p' | LC_ALL=C sort; }
run=$(cd "$work" && eval "$commands" | listed)
expected=$( (command ctest --test-dir "$build" -N -L '^logic$'
    command ctest --test-dir "$build" -N -L '^widgets$') | listed | uniq)
for label in logic widgets; do
    if [[ -z $(command ctest --test-dir "$build" -N -L "^$label\$" | listed) ]]; then
        echo "this build has no $label tests: nothing to compare"
        exit 1
    fi
done
if [[ $run != "$expected" ]]; then
    echo "the package build's tests differ from this build's logic and widget tests"
    echo "(< expected, > what debian/rules runs):"
    diff <(echo "$expected") <(echo "$run") || true
    exit 1
fi
echo "debian/rules runs this build's logic and widget tests, and no other"
