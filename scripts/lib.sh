# SPDX-FileCopyrightText: 2026 The Zelvane developers
# SPDX-License-Identifier: MIT
# shellcheck shell=bash disable=SC2034  # the lists are read by the scripts that source this
#
# Shared by the scripts: the Debian packages each needs, installing the
# missing ones, the check for a tool a test needs and for a build folder the
# user can write. The lists hold
# everything beyond a minimal Debian 12 system (debootstrap --variant=minbase),
# installed without recommended packages, so what a tool only recommends is
# named here too.

# The build's packages: debian/control's Build-Depends name the same (the
# test build_depends holds them to it), g++ aside, which build-essential
# brings to a package build.
BUILD_PACKAGES=(cmake ninja-build g++ pkgconf qt6-base-dev qt6-base-dev-tools qt6-base-private-dev libgl-dev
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
    fonts-wqy-microhei
    desktop-file-utils libglib2.0-bin appstream appstream-compose librsvg2-common
    lintian dpkg-dev debhelper file groff-base
    gcc-mingw-w64-x86-64 g++-mingw-w64-x86-64 wine wine64 nsis
    weston mutter metacity kwin-wayland kwin-style-breeze sway libegl-mesa0 libgl1-mesa-dri
    fluxbox icewm xfwm4 kwin-x11 i3-wm awesome fvwm3 blackbox ctwm cage phoc
    shellcheck
)
# The tests' packages that Debian 13 brought and Debian 12 lacks: installed
# from Debian 13 on (and on the testing release), left out on Debian 12, where
# the tests that need them skip, naming the package and the release, in CI too.
TRIXIE_TEST_PACKAGES=(labwc)
# scripts/package: the Debian tools, and what the package build's tests need;
# with BUILD_PACKAGES, everything debian/control's Build-Depends name, and
# build-essential, which dpkg-buildpackage always asks for.
PACKAGE_PACKAGES=(dpkg-dev debhelper build-essential fonts-dejavu-core fonts-wqy-microhei locales libc-l10n)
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

# Whether this system is Debian 12 (the testing release has no VERSION_ID yet).
debian_12() {
    # shellcheck disable=SC1091  # the running system's
    [[ $(. /etc/os-release && echo "${VERSION_ID:-}") == 12 ]]
}

# What scripts/test needs: the build, the run, the tests, the packages, and
# the reference formatter where the release has it. scripts/run needs only
# BUILD_PACKAGES and RUN_PACKAGES; scripts/test installs the rest in one round.
test_packages() {
    local packages=("${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}")
    debian_12 || packages+=("${TRIXIE_TEST_PACKAGES[@]}")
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

# Whether apt has read the archive's package lists (apt-get update), without
# which it knows no package that is not installed.
apt_lists_read() {
    compgen -G '/var/lib/apt/lists/*_Packages*' >/dev/null
}

# The given packages that the release's archive does not have.
unavailable_packages() { # package...
    local known package
    known=$(apt-cache show --no-all-versions "$@" 2>/dev/null | sed -n 's/^Package: //p' | sort -u)
    for package in "$@"; do
        grep -qxF "$package" <<<"$known" || echo "$package"
    done
}

# What installing the given packages takes, in apt's words: "312 packages,
# 250 MB to download, 1,020 MB on disk" ("0 B of 250 MB to download" when
# apt's cache has them); nothing when apt cannot tell.
install_size() { # package...
    LC_ALL=C apt-get install --print-uris -q --no-install-recommends "$@" 2>/dev/null </dev/null | awk '
        / newly installed/ { count = $3 }
        /^Need to get / {
            # "201 MB", or "12 MB/201 MB" when apt has the rest in its cache.
            download = $0
            sub(/^Need to get /, "", download)
            sub(/ of archives.*/, "", download)
            sub(/\//, " of ", download)
        }
        /^After this operation, .* disk space will be used/ { disk = $4 " " $5 }
        END { if (count != "") printf "%s packages, %s to download, %s on disk\n", count, download ? download : "0 B", disk ? disk : "0 B" }'
}

# Makes sure the given packages are installed. As root it says how many
# packages that takes and how large, and installs what is missing (without
# recommended packages); as any other user it names them in one command line
# to run as root, and the script stops. A package the release does not have
# is left out with a word (the tests that need it are skipped), or, in CI,
# where every release it runs on has them all, stops the script.
ensure_packages() { # package...
    local missing=() unavailable=() size
    mapfile -t missing < <(missing_packages "$@")
    [[ ${#missing[@]} -eq 0 ]] && return 0
    if [[ $(id -u) -eq 0 && -z ${ZELVANE_APT_UPDATED:-} ]]; then
        # Once per run: a caller that installed already has the lists fresh.
        echo "$0: reading the package lists (apt-get update)"
        DEBIAN_FRONTEND=noninteractive apt-get update -q >/dev/null </dev/null || return
        export ZELVANE_APT_UPDATED=1
    fi
    if apt_lists_read; then
        mapfile -t unavailable < <(unavailable_packages "${missing[@]}")
        if [[ ${#unavailable[@]} -gt 0 ]]; then
            if [[ -n ${CI:-} ]]; then
                echo "$0: this release's archive lacks ${unavailable[*]}" >&2
                exit 1
            fi
            echo "$0: left out, as this release's archive lacks them: ${unavailable[*]} (the tests that need them are skipped)" >&2
            mapfile -t missing < <(printf '%s\n' "${missing[@]}" | grep -vxF -f <(printf '%s\n' "${unavailable[@]}"))
            [[ ${#missing[@]} -eq 0 ]] && return 0
        fi
        size=$(install_size "${missing[@]}")
    fi
    if [[ $(id -u) -ne 0 ]]; then
        echo "$0: ${#missing[@]} Debian packages are missing (with what they need: ${size:-a size apt tells once its package lists are read}); install them as root with:" >&2
        apt_lists_read || echo "  apt-get update" >&2
        echo "  apt-get install --no-install-recommends ${missing[*]}" >&2
        echo "From your own account: sudo before each line, or each line as su -c '...' where sudo is not set up. Then run $0 again." >&2
        exit 1
    fi
    echo "$0: installing ${#missing[@]} Debian packages and what they need: ${size:-size unknown}"
    echo "Installing: ${missing[*]}"
    if [[ -t 0 && -t 1 && -z ${CI:-} ]]; then
        local answer
        read -r -p "Go on? [Y/n] " answer
        [[ -z $answer || $answer == [yY]* ]] || { echo "$0: nothing installed" >&2; exit 1; }
    fi
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
}

# Stops the script when FOLDER (a build folder) holds a file this user cannot
# write, as one made by a run as root leaves it for the user: CMake would
# fail on it with many errors and no word of the cause.
check_build_folder() { # folder
    local folder=$1 blocker owner
    [[ -e $folder ]] || return 0
    blocker=$(find "$folder" \( ! -writable -o ! -readable \) -print -quit 2>/dev/null || true)
    [[ -z $blocker ]] && return 0
    owner=$(stat -c %U "$blocker")
    echo "$0: $blocker belongs to $owner (a run as $owner?) and you cannot write it; as root, give the folder back with: chown -R $(id -un): $PWD/$folder (su -c '...' without sudo), or remove it" >&2
    exit 1
}

# Stops unless the program TOOL (from the Debian package PACKAGE) is there: with
# status 77, ctest's skip, or 1 in CI, where a missing tool is a failure.
require_tool() {
    local tool=$1 package=$2
    type -P "$tool" >/dev/null && return 0
    if apt_lists_read && [[ -n $(unavailable_packages "$package") ]]; then
        echo "$0: $tool is missing, and its package $package is not in this release's archive" >&2
    else
        echo "$0: $tool is missing (apt-get install $package)" >&2
    fi
    [[ -n ${CI:-} ]] && exit 1
    exit 77
}

jobs_count() {
    nproc 2>/dev/null || echo 2
}
