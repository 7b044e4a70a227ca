#!/usr/bin/env bash
# Runs clang-tidy (the checks in .clang-tidy) over our own .cpp files, two at a time, with the
# compile database of a configured build folder, and fails on any finding:
#   scripts/tidy.sh [BUILD]    BUILD defaults to build/ (./test configures it)
# The build folder must build every file checked: the default preset does. The headers are
# checked through the files that include them.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build}"
database="$build/compile_commands.json"
if [ ! -f "$database" ]; then
  echo "tidy.sh: no $database: configure $build first (cmake --preset default)" >&2
  exit 2
fi

# Not built on Linux, so nothing to check them against: the Windows program's own files. The
# fuzz targets are built only by the fuzz preset, with clang's fuzzer flags.
not_here='^(common/PlatformWin32|tests/support/TestSystemWin32|tests/windows/WinProbe|bench/PanePaintWin32)\.cpp$|^tool/win32/|^tests/fuzz/'

# Tracked files and new ones not yet added, so a file is checked before its first commit; one
# deleted but not yet committed is gone.
mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' |
  grep -E '^(common|exchange|tool|host|tests|bench)/' | grep -Ev "$not_here" | sort -u |
  while read -r f; do if [ -f "$f" ]; then echo "$f"; fi; done)

# A file the build folder does not compile would be checked without its flags, or not at all.
missing=()
for f in "${files[@]}"; do
  if ! grep -qF "\"$PWD/$f\"" "$database"; then missing+=("$f"); fi
done
if ((${#missing[@]})); then
  echo "tidy.sh: $build does not build: ${missing[*]}" >&2
  echo "tidy.sh: configure it from $PWD with every part on (as the default preset does)" >&2
  exit 2
fi

echo "clang-tidy: ${#files[@]} files with $database"
# Every finding is an error (WarningsAsErrors), so any makes its clang-tidy, and xargs, fail.
if ! printf '%s\n' "${files[@]}" |
  xargs -P 2 -n 1 clang-tidy --quiet -p "$build" 2> >(grep -v ' warnings\? generated\.$' >&2); then
  echo "clang-tidy: findings above" >&2
  exit 1
fi
echo "clang-tidy: no findings"
