#!/usr/bin/env bash
# Runs one cross-built program under Wine for CTest, in the build's test prefix (made on first
# use) with the Japanese locale. The program writes into a file that is shown afterwards: the
# Wine services a first process starts would hold a pipe open, and CTest would wait on it.
#   scripts/wine-run.sh PREFIX PROGRAM [ARG...]
# A prefix set up by scripts/wine-prefix.sh around the caller takes the place of PREFIX.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=wine-prefix.sh
source "$here/wine-prefix.sh"

prefix=${Q208_WINEPREFIX:-$1}
shift
if ! wine_prefix_ready "$prefix"; then
  "$here/wine-prefix.sh" --prefix "$prefix" >/dev/null
fi
wine_prefix_env "$prefix"

output=$(mktemp)
trap 'rm -f "$output"' EXIT
status=0
wine "$@" </dev/null >"$output" 2>&1 || status=$?
cat "$output"
exit "$status"
