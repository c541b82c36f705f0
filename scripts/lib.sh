# SPDX-FileCopyrightText: 2026 The Zelvane developers
# SPDX-License-Identifier: MIT
# shellcheck shell=bash disable=SC2034  # the lists are read by the scripts that source this
#
# Shared by the scripts: the Debian packages each needs, installing the
# missing ones, and the check for a tool a test needs. The lists hold
# everything beyond a minimal Debian 12 system (debootstrap --variant=minbase),
# installed without recommended packages, so what a tool only recommends is
# named here too.

BUILD_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools qt6-base-private-dev libgl-dev
    libwayland-dev libwayland-bin wayland-protocols libxcb1-dev)
RUN_PACKAGES=(qt6-qpa-plugins qt6-wayland fonts-dejavu-core)
# scripts/with-x: the X server, the window manager, the D-Bus session with the
# accessibility bus, and the X tools it uses to set them up.
WITH_X_PACKAGES=(xvfb openbox x11-utils x11-xserver-utils dbus dbus-x11 at-spi2-core)
TEST_PACKAGES=(
    "${WITH_X_PACKAGES[@]}"
    xauth xdotool wmctrl xclip imagemagick
    python3 python3-gi python3-pyatspi gir1.2-atspi-2.0
    locales libc-l10n acl
    desktop-file-utils appstream appstream-compose librsvg2-common
    lintian dpkg-dev debhelper file groff-base
    gcc-mingw-w64-x86-64 g++-mingw-w64-x86-64 wine wine64 nsis
    weston mutter metacity kwin-wayland kwin-style-breeze sway libegl-mesa0 libgl1-mesa-dri
    fluxbox icewm xfwm4 kwin-x11 i3-wm
    shellcheck
)
# scripts/package: the Debian tools, and what the package build's tests need;
# with BUILD_PACKAGES, everything debian/control's Build-Depends name, and
# build-essential, which dpkg-buildpackage always asks for.
PACKAGE_PACKAGES=(dpkg-dev debhelper build-essential fonts-dejavu-core locales libc-l10n)
# scripts/stress-test: the load it makes, and the clone it runs a second copy
# of the suite from.
STRESS_PACKAGES=(stress-ng git)
# The benchmarks' other programs and libraries; bench/run and
# bench/text_box.sh name them when they run.
BENCH_PACKAGES=(libx11-dev libxtst-dev libbenchmark-dev python3)
BENCH_STARTUP_PACKAGES=(zenity yad kdialog bsdgames time)
BENCH_OK_PACKAGES=(mutter xdotool)

# The formatting check's reference formatter: Debian's clang-format 19, the
# one of Debian 13, which Debian 12 carries too. Each version of clang-format
# formats the same code a little differently, so the check takes this one's
# verdict only and skips where it is not installed (scripts/format).
CLANG_FORMAT=clang-format-19

# What the README's commands need, named and installed in one round by
# whichever script runs first: the build, the run, the tests, the packages,
# and the reference formatter where the release has it.
daily_packages() {
    local packages=("${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}")
    apt-cache show --no-all-versions "$CLANG_FORMAT" >/dev/null 2>&1 && packages+=("$CLANG_FORMAT")
    printf '%s\n' "${packages[@]}"
}

# The given packages that are not installed, each once, in their order.
missing_packages() { # package...
    local package installed
    declare -A seen=()
    installed=$(dpkg-query -W -f='${db:Status-Status} ${Package}\n' "$@" 2>/dev/null || true)
    for package in "$@"; do
        [[ -n ${seen[$package]:-} ]] && continue
        seen[$package]=1
        grep -qxF "installed $package" <<<"$installed" || echo "$package"
    done
}

# Makes sure the given packages are installed. When any is missing, all that
# is missing of them and of daily_packages is installed at once (as root), or
# named in one command line to run as root, and the script stops: a newcomer
# installs once, whichever script comes first.
ensure_packages() { # package...
    local missing=() daily=()
    mapfile -t missing < <(missing_packages "$@")
    [[ ${#missing[@]} -eq 0 ]] && return 0
    mapfile -t daily < <(daily_packages)
    mapfile -t missing < <(missing_packages "$@" "${daily[@]}")
    if [[ $(id -u) -ne 0 ]]; then
        echo "$0: missing Debian packages; install them as root with:" >&2
        echo "  apt-get install --no-install-recommends ${missing[*]}" >&2
        exit 1
    fi
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    # Once per run: a caller that installed already has the lists fresh.
    if [[ -z ${ZELVANE_APT_UPDATED:-} ]]; then
        apt-get update -q || return
        export ZELVANE_APT_UPDATED=1
    fi
    apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
}

# Stops unless the program TOOL (from the Debian package PACKAGE) is there: with
# status 77, ctest's skip, or 1 in CI, where a missing tool is a failure.
require_tool() {
    local tool=$1 package=$2
    type -P "$tool" >/dev/null && return 0
    echo "$0: $tool is missing (apt-get install $package)" >&2
    [[ -n ${CI:-} ]] && exit 1
    exit 77
}

jobs_count() {
    nproc 2>/dev/null || echo 2
}
