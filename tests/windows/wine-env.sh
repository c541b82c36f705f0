# SPDX-FileCopyrightText: 2026 The Zelvane developers
# SPDX-License-Identifier: MIT
# shellcheck shell=bash
#
# Sourced by every script that runs Wine.
# - Wine 10.0 (Debian 13 and later) aborts at start with "free(): invalid
#   pointer" or "double free or corruption" whenever TMPDIR is set, as
#   scripts/with-x sets it: Wine's programs run without it, while the
#   scripts' own temporary files keep it.
# - Debian's Wine from 10.0~repack-12 on keeps wineserver out of PATH.
if ! command -v wineserver >/dev/null; then
    for wine_dir in /usr/lib/x86_64-linux-gnu/wine /usr/lib/wine; do
        if [[ -x $wine_dir/wineserver ]]; then
            PATH=$PATH:$wine_dir
            break
        fi
    done
    unset wine_dir
fi
wine() { env -u TMPDIR wine "$@"; }
wineboot() { env -u TMPDIR wineboot "$@"; }
wineserver() { env -u TMPDIR wineserver "$@"; }
winepath() { env -u TMPDIR winepath "$@"; }

# Without TMPDIR, Debian's Wine keeps a prefix's server folder in
# /tmp/wine-XXXXXX/server-DEVICE-INODE (the prefix's, in hex) and leaves it
# behind when the server ends. Removes the one of PREFIX, whose server must
# have ended (wineserver -w).
wine_remove_server_folder() { # prefix
    local device inode folder
    device=$(stat -c %D "$1" 2>/dev/null) || return 0
    inode=$(stat -c %i "$1")
    for folder in /tmp/wine-*/"server-$device-$(printf %x "$inode")"; do
        [[ -O $folder ]] || continue
        rm -rf "$folder"
        rmdir "$(dirname "$folder")" 2>/dev/null || true
    done
}

# Makes the prefix $WINEPREFIX and waits for its server to end. On a loaded
# machine wineboot can leave a prefix without its system files, after which
# every program fails with "could not load kernel32.dll": such a prefix is made
# again, up to three times, and wineboot's own report shown if it stays so.
wine_init_prefix() {
    local attempt log
    log=$(mktemp)
    for attempt in 1 2 3; do
        wineboot --init >"$log" 2>&1 || true
        wineserver -w
        if [[ -e $WINEPREFIX/drive_c/windows/system32/kernel32.dll && -e $WINEPREFIX/system.reg ]]; then
            rm -f "$log"
            return 0
        fi
        echo "the Wine prefix $WINEPREFIX was left incomplete (attempt $attempt); making it again" >&2
        wineserver -k 2>/dev/null || true
        wineserver -w 2>/dev/null || true
        wine_remove_server_folder "$WINEPREFIX"
        rm -rf "$WINEPREFIX"
    done
    cat "$log" >&2
    rm -f "$log"
    return 1
}
