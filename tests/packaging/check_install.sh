#!/bin/bash
# SPDX-FileCopyrightText: 2026 The Zelvane developers
# SPDX-License-Identifier: MIT
# A staged install (DESTDIR): exactly the expected files, AppStream's
# validation and composition of the tree, and no entry of it the default
# opener of any file type on a desktop that has nothing else.
#   check_install.sh BUILD_DIR
# A tool missing skips (status 77), or fails in CI.
set -euo pipefail
build=$1
# shellcheck source=scripts/lib.sh
. "$(dirname "$0")/../../scripts/lib.sh"
require_tool appstreamcli appstream
require_tool /usr/libexec/appstreamcli-compose appstream-compose
require_tool gio libglib2.0-bin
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
usr/share/icons/hicolor/32x32/apps/org.zelvane.tavik.png
usr/share/icons/hicolor/64x64/apps/org.zelvane.tavik.png
usr/share/icons/hicolor/scalable/apps/org.zelvane.tavik.svg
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

# With only these entries on the desktop (and the programs on PATH), GIO's
# choice of the default opener, as file managers ask it: none, for text
# files and others, so that no double-click starts either program.
applications=$stage/root/usr/share/applications
update-desktop-database "$applications" 2>/dev/null || true
mkdir -p "$stage/mime" "$stage/bin" "$stage/home"
ln -s /usr/share/mime "$stage/mime/mime"
ln -s "$(type -P true)" "$stage/bin/TAVIK.EXE"
ln -s "$(type -P true)" "$stage/bin/zelvane"
for type in text/plain text/x-csrc text/markdown application/octet-stream inode/directory; do
    chosen=$(env -i PATH="$stage/bin:/usr/bin:/bin" HOME="$stage/home" XDG_CONFIG_HOME="$stage/home/config" \
        XDG_CONFIG_DIRS="$stage/home/config" XDG_DATA_HOME="$stage/home/data" \
        XDG_DATA_DIRS="$stage/root/usr/share:$stage/mime" gio mime "$type" 2>&1 | head -1)
    if [[ $chosen != "No default applications"* ]]; then
        echo "$type: expected no default opener among the installed entries, got: $chosen"
        exit 1
    fi
done
echo "no installed entry is the default opener of a file type"
