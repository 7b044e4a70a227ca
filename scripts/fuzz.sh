#!/usr/bin/env bash
# Builds the reader's libFuzzer target with the fuzz preset and runs it for about SECONDS
# seconds (default 60), starting from the seed corpus in tests/fuzz/corpus. A crash, hang,
# leak or sanitizer report fails the script; the input that caused it is kept in
# build-fuzz/findings/ (add it to the corpus and to tests/exchange/ReaderTest.cpp).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target reader_fuzz

# New inputs go to a scratch corpus, so the seeds in the repository stay as they are.
work=build-fuzz/corpus-work
findings=build-fuzz/findings
mkdir -p "$work" "$findings"
./build-fuzz/reader_fuzz -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=65536 -print_final_stats=1 -artifact_prefix="$findings/" \
  "$work" tests/fuzz/corpus
