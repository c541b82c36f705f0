#!/bin/bash
# SPDX-FileCopyrightText: 2026 The Zelvane developers
# SPDX-License-Identifier: MIT
# The project's hardening flags on a target that lacks some: configured with
# a compiler that refuses -fcf-protection as GCC for arm64 does ("not
# supported for this target"), the build leaves that flag out, keeps the
# others and compiles; with ZELVANE_HARDEN=OFF, as the Debian package build
# configures it, none of the project's own hardening flags is added.
#   check_hardening_flags.sh SOURCE_DIR CXX
set -euo pipefail
source=$1 cxx=$2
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
echo "hardening flags: only those the compiler takes; none of the project's with ZELVANE_HARDEN=OFF"
