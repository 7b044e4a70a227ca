#!/usr/bin/env bash
# Builds the libFuzzer targets with the fuzz preset and runs them one after the other:
#   scripts/fuzz.sh [SECONDS]          both targets, SECONDS in total (default 60), half each
#   scripts/fuzz.sh SECONDS TARGET     one target (reader_fuzz or run_fuzz) for SECONDS
# reader_fuzz reads any bytes as the exchange file; run_fuzz takes a settings file and an
# exchange file through start-up, OK or Cancel, and close (input form in tests/fuzz/RunFuzz.cpp).
# Seeds are tests/fuzz/corpus and those tests/fuzz/seeds.py makes afresh from the suites'
# fixtures and the sample drawing and settings. New inputs go to build-fuzz/corpus/TARGET, never
# into the repository, and last until the next call. A crash, hang, leak or sanitizer report
# fails the script after both targets have run; the input that caused it is kept in
# build-fuzz/findings/ (once fixed, add it as a test: tests/exchange/ReaderTest.cpp or
# tests/tool/).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
if [ $# -ge 2 ]; then
  targets=("$2")
else
  targets=(reader_fuzz run_fuzz)
  seconds=$((seconds >= 2 ? seconds / 2 : 1))
fi

cmake --preset fuzz >/dev/null
# Only the fuzz targets: the preset builds no window, and nothing else is needed here.
cmake --build --preset fuzz --target "${targets[@]}"

seeds=build-fuzz/seeds
findings=build-fuzz/findings
mkdir -p "$findings"
python3 tests/fuzz/seeds.py "$seeds"
# Every input writes and replaces files, each save brought to the disk: in memory that costs
# nothing, on a disk it would be most of the time.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi

failed=0
for target in "${targets[@]}"; do
  case "$target" in
    reader_fuzz) seed_dirs=("$seeds/reader" tests/fuzz/corpus) ;;
    run_fuzz) seed_dirs=("$seeds/run") ;;
    *) echo "fuzz.sh: unknown target $target" >&2; exit 2 ;;
  esac
  # Emptied on every call: libFuzzer replays its whole corpus before the clock starts, so a
  # corpus kept from earlier calls would make each call longer than the last.
  work="build-fuzz/corpus/$target"
  rm -rf "$work"
  mkdir -p "$work"
  echo "== $target for ${seconds}s"
  # -len_control=0: from the start, mutations may grow an input to -max_len; by default
  # libFuzzer widens the limit a few bytes at a time and stays near the largest seed.
  if ! "./build-fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=65536 -len_control=0 -dict=tests/fuzz/exchange.dict -print_final_stats=1 \
    -artifact_prefix="$findings/$target-" "$work" "${seed_dirs[@]}"; then
    failed=1
  fi
done
exit "$failed"
