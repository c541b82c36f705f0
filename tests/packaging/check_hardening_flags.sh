#!/bin/bash
# SPDX-FileCopyrightText: 2026 The Zelvane developers
# SPDX-License-Identifier: MIT
# The project's hardening flags on a target that lacks some: configured with
# a compiler that refuses -fcf-protection as GCC for arm64 does ("not
# supported for this target"), the build leaves that flag out, keeps the
# others and compiles; with ZELVANE_HARDEN=OFF, as the Debian package build
# configures it, none of the project's own hardening flags is added. Then the
# package build itself (debian/rules, dh_auto_configure) configured as on an
# arm64 machine, with a stand-in arm64 compiler that refuses x86's own flags:
# the compile commands hold what dpkg-buildflags gives arm64 and none of
# x86's, and the encoder's core compiles.
#   check_hardening_flags.sh SOURCE_DIR CXX
# A tool missing skips (status 77), or fails in CI.
set -euo pipefail
source=$1 cxx=$2
# shellcheck source=scripts/lib.sh
. "$source/scripts/lib.sh"
for tool in make:make dpkg-architecture:dpkg-dev dpkg-buildflags:dpkg-dev dh_auto_configure:debhelper; do
    require_tool "${tool%%:*}" "${tool#*:}"
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/c++" <<WRAPPER
#!/bin/sh
for argument in "\$@"; do
    case \$argument in
    -fcf-protection*)
        echo "cc1plus: error: '-fcf-protection=full' is not supported for this target" >&2
        exit 1
        ;;
    esac
done
exec $cxx "\$@"
WRAPPER
chmod +x "$work/c++"

# The compile commands of the build configured with these options.
flags() { # folder cmake-option...
    local folder=$work/$1
    shift
    cmake -S "$source" -B "$folder" -G Ninja -DCMAKE_CXX_COMPILER="$work/c++" -DBUILD_TESTING=OFF \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_EXPORT_COMPILE_COMMANDS=ON "$@" >"$folder.log" 2>&1 \
        || { cat "$folder.log"; echo "configuring with $* failed"; exit 1; }
    cat "$folder/compile_commands.json"
}
expect() { # what commands flag present|absent
    local found=absent
    grep -q -- "$3" <<<"$2" && found=present
    [[ $found == "$4" ]] || { echo "$1: $3 is $found, expected $4"; exit 1; }
}

hardened=$(flags hardened)
expect "hardened build" "$hardened" -fcf-protection absent
expect "hardened build" "$hardened" -fstack-protector-strong present
expect "hardened build" "$hardened" "-D_FORTIFY_SOURCE=2" present
cmake --build "$work/hardened" --target tavik_morse >"$work/build.log" 2>&1 \
    || { tail -20 "$work/build.log"; echo "the hardened build failed to compile"; exit 1; }
package=$(flags package -DZELVANE_HARDEN=OFF)
for flag in -fcf-protection -fstack-protector-strong -fstack-clash-protection -D_FORTIFY_SOURCE; do
    expect "build with ZELVANE_HARDEN=OFF" "$package" "$flag" absent
done

# An arm64 machine's build of the package: dpkg's build and host
# architecture both arm64, the compilers stand-ins that say they are GCC for
# arm64, fail as that does on x86's own options, and leave out arm64's own
# (which this host's compilers do not know) before compiling for this host.
c_compiler=$(type -P gcc || type -P cc || echo cc)
for language in c c++; do
    {
        echo '#!/bin/bash'
        if [[ $language == c ]]; then echo "compiler=$c_compiler"; else echo "compiler=$cxx"; fi
        cat <<'WRAPPER'
arguments=()
for argument in "$@"; do
    case $argument in
        -dumpmachine) echo aarch64-linux-gnu && exit 0 ;;
        -fcf-protection* | -m32 | -m64 | -mx32 | -msse* | -mavx* | -mshstk | -march=x86* | -mindirect-branch* | -mfunction-return*)
            echo "cc1: error: '$argument' is not supported for this target (arm64)" >&2
            exit 1
            ;;
        -mbranch-protection=*) ;;
        *) arguments+=("$argument") ;;
    esac
done
exec "$compiler" "${arguments[@]}"
WRAPPER
    } >"$work/arm64-$language"
    chmod +x "$work/arm64-$language"
done
mkdir "$work/arm64"
tar -C "$source" --exclude='./build*' --exclude='./obj-*' --exclude=./.git -cf - . | tar -C "$work/arm64" -xf -
arm64=()
while IFS='=' read -r name value; do
    case $name in
        DEB_HOST_*) arm64+=("$name=$value" "DEB_BUILD_${name#DEB_HOST_}=$value" "DEB_TARGET_${name#DEB_HOST_}=$value") ;;
    esac
done < <(dpkg-architecture -a arm64 -l 2>/dev/null)
# The rule runs as dh runs it, with the options the rules give dh.
dh_options=$(cd "$work/arm64" && make -s -n -f debian/rules build | sed -n 's/^dh build //p')
# shellcheck disable=SC2086  # the options are words
dh_options=$(printf '%s\x1e' $dh_options)
(cd "$work/arm64" && env -u DEB_BUILD_OPTIONS -u CFLAGS -u CXXFLAGS -u CPPFLAGS -u LDFLAGS "${arm64[@]}" \
    DH_INTERNAL_OPTIONS="${dh_options%$'\x1e'}" CC="$work/arm64-c" CXX="$work/arm64-c++" \
    make -f debian/rules override_dh_auto_configure) \
    >"$work/arm64.log" 2>&1 || { tail -30 "$work/arm64.log"; echo "the package build's configure for arm64 failed"; exit 1; }
package_arm64=$(ninja -C "$work/arm64/obj-aarch64-linux-gnu" -t commands)
# None of x86's flags, and nothing that undoes Debian's.
for flag in -fcf-protection -mshstk -m64 -U_FORTIFY_SOURCE; do
    expect "package build for arm64" "$package_arm64" "$flag" absent
done
# shellcheck disable=SC2207  # the flags are words
debian_flags=($(cd "$work/arm64" && for flags in CPPFLAGS CXXFLAGS; do
    env -u "$flags" "${arm64[@]}" DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$flags"
done))
for flag in "${debian_flags[@]}"; do
    expect "package build for arm64 (dpkg-buildflags: ${debian_flags[*]})" "$package_arm64" "$flag" present
done
cmake --build "$work/arm64/obj-aarch64-linux-gnu" --target tavik_morse >"$work/arm64-build.log" 2>&1 \
    || { tail -20 "$work/arm64-build.log"; echo "the package build for arm64 failed to compile"; exit 1; }
echo "hardening flags: only those the compiler takes; none of the project's with ZELVANE_HARDEN=OFF;"
echo "the package build for arm64 takes dpkg-buildflags' for arm64 (${debian_flags[*]}) and none of x86's"
