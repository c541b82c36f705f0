#!/bin/bash
# SPDX-FileCopyrightText: 2026 The Zelvane developers
# SPDX-License-Identifier: MIT
# Runs a validator from a Debian package: skips (status 77) when it is not
# installed, or fails in CI.
#   validate.sh PACKAGE TOOL [ARG...]
set -euo pipefail
# shellcheck source=scripts/lib.sh
. "$(dirname "$0")/../../scripts/lib.sh"
package=$1 tool=$2
shift 2
require_tool "$tool" "$package"
exec "$tool" "$@"
