# SPDX-FileCopyrightText: 2026 The Zelvane developers
# SPDX-License-Identifier: MIT
#
# Shared by scripts/run and scripts/test: the Debian packages each needs, and
# installing the missing ones.

BUILD_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev)
RUN_PACKAGES=(qt6-qpa-plugins fonts-dejavu-core)
TEST_PACKAGES=(
    xvfb xauth openbox x11-utils x11-xserver-utils xdotool wmctrl imagemagick
    dbus dbus-x11 at-spi2-core python3 python3-gi python3-pyatspi gir1.2-atspi-2.0
    locales libc-l10n
    desktop-file-utils appstream appstream-compose lintian dpkg-dev file groff-base
    gcc-mingw-w64-x86-64 g++-mingw-w64-x86-64 wine wine64 nsis
)

# Installs the packages that are missing (as root), or names them and stops.
ensure_packages() {
    local missing=() package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
    done
    [[ ${#missing[@]} -eq 0 ]] && return 0
    if [[ $(id -u) -ne 0 ]]; then
        echo "Missing Debian packages; install them with:" >&2
        echo "  sudo apt-get install ${missing[*]}" >&2
        exit 1
    fi
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
}

jobs_count() {
    nproc 2>/dev/null || echo 2
}
