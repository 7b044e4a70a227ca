#!/usr/bin/env bash
# Builds the default preset and runs the whole-run fault matrix at its full size: every file
# call of a run on a larger drawing (about twenty reads of the selection) failed in turn with
# each error, once and from then on. Prints the figures (calls per kind, kinds, errors, modes,
# runs, seconds) and, should an invariant break, the cases that broke it; the whole log is then
# in build/fault-matrix.log. The matrix is tests/save/FaultMatrixTest.cpp, one of the save's
# trust suites, which build into test_tool.
#   scripts/fault-matrix.sh [GTEST OPTIONS...]
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset default >/dev/null
cmake --build --preset default

log=build/fault-matrix.log
start=$(date +%s.%N)
status=0
Q208_FULL_MATRIX=1 build/test_tool --gtest_filter='FaultMatrix*' "$@" >"$log" 2>&1 || status=$?
end=$(date +%s.%N)

# One line per matrix from the test itself: "FaultMatrix TITLE: selection N bytes; calls KIND=N
# ...; kinds N; errors N; modes N; runs N (...)".
grep '^FaultMatrix ' "$log" | sed 's/; /\n    /g' || true
grep -E '^\[  SKIPPED \]' "$log" || true
awk -v s="$start" -v e="$end" 'BEGIN { printf "seconds: %.1f\n", e - s }'
if [ "$status" -ne 0 ]; then
  echo "cases that broke an invariant (kind number, error, mode), per test:"
  grep -E '^\[ RUN|FaultMatrixTest\.cpp:[0-9]+: [A-Za-z]+ [0-9]+, ' "$log" |
    sed -E 's/^\[ RUN +\] /  /; s/^.*FaultMatrixTest\.cpp:[0-9]+: /    /' | uniq
  echo "fault matrix: FAILED (exit code $status); the whole log: $log" >&2
  exit "$status"
fi
echo "fault matrix: passed"
