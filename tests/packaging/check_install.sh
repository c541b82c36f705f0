#!/bin/bash
# SPDX-FileCopyrightText: 2026 The Zelvane developers
# SPDX-License-Identifier: MIT
# A staged install (DESTDIR): exactly the expected files, and AppStream's
# validation and composition of the tree.
#   check_install.sh BUILD_DIR
# A tool missing skips (status 77), or fails in CI.
set -euo pipefail
build=$1
# shellcheck source=scripts/lib.sh
. "$(dirname "$0")/../../scripts/lib.sh"
require_tool appstreamcli appstream
require_tool /usr/libexec/appstreamcli-compose appstream-compose
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR=$stage/root cmake --install "$build" --prefix /usr >/dev/null

libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:[A-Z]*=//p' "$build/CMakeCache.txt")
expected="usr/bin/TAVIK.EXE
usr/bin/zelvane
usr/$libdir/zelvane/tavik-window.so
usr/share/applications/org.zelvane.tavik.desktop
usr/share/applications/org.zelvane.zelvane.desktop
usr/share/doc/zelvane-tavik/changelog.gz
usr/share/doc/zelvane-tavik/copyright
usr/share/doc/zelvane/changelog.gz
usr/share/doc/zelvane/copyright
usr/share/icons/hicolor/32x32/apps/org.zelvane.zelvane.png
usr/share/icons/hicolor/64x64/apps/org.zelvane.zelvane.png
usr/share/icons/hicolor/scalable/apps/org.zelvane.zelvane.svg
usr/share/man/man1/TAVIK.EXE.1.gz
usr/share/man/man1/zelvane.1.gz
usr/share/metainfo/org.zelvane.zelvane.metainfo.xml"
actual=$(cd "$stage/root" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
if [[ $actual != "$(LC_ALL=C sort <<<"$expected")" ]]; then
    echo "installed files differ from the expected list:"
    diff <(LC_ALL=C sort <<<"$expected") <(echo "$actual") || true
    exit 1
fi

# The desktop entry's Exec line runs what was installed.
grep -qx 'Exec=zelvane' "$stage/root/usr/share/applications/org.zelvane.zelvane.desktop"
# Man pages render without warnings.
for page in zelvane.1.gz TAVIK.EXE.1.gz; do
    warnings=$(zcat "$stage/root/usr/share/man/man1/$page" | groff -man -Tutf8 -ww -z 2>&1 || true)
    [[ -z $warnings ]] || { echo "$page: $warnings"; exit 1; }
done

appstreamcli validate-tree --no-net "$stage/root"
appstreamcli compose --no-net --result-root="$stage/out" --prefix=/usr --origin=zelvane "$stage/root"
zcat "$stage/out/usr/share/swcatalog/xml/zelvane.xml.gz" | grep -q '<id>org.zelvane.zelvane</id>'
echo "staged install: all checks passed"
