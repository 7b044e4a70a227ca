#!/usr/bin/env bash
# Runs clang-tidy (the checks in .clang-tidy) over our own .cpp files, two at a time, with the
# compile database of a configured build folder, and fails on any finding:
#   scripts/tidy.sh [BUILD [WINDOWS_BUILD]]
# BUILD defaults to build/ (./test configures it) and must build every Linux file checked: the
# default preset does. The Windows program's own files are checked after, as a Windows target
# with the cross-compiler's headers and WINDOWS_BUILD's database (build-windows/, configured with
# the windows preset here when it is not yet). The headers are checked through the files that
# include them.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build}"
windows_build="${2:-build-windows}"
database="$build/compile_commands.json"
if [ ! -f "$database" ]; then
  echo "tidy.sh: no $database: configure $build first (cmake --preset default)" >&2
  exit 2
fi

# Not built on Linux, so nothing to check them against here: the Windows files. The program's
# own are checked below; the tests' Windows doubles and probe are not yet, since the doubles'
# shared header keeps fields that only its Linux half uses. The fuzz targets are built only by the fuzz preset, with clang's fuzzer flags.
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

# The naming rule is the product's: the tests' fixtures and the benchmarks' types take the names
# their frameworks give such things.
product=() others=()
for f in "${files[@]}"; do
  case "$f" in
  tests/* | bench/*) others+=("$f") ;;
  *) product+=("$f") ;;
  esac
done

# Every finding is an error (WarningsAsErrors), so any makes its clang-tidy, and xargs, fail.
tidy() {
  xargs -P 2 -n 1 clang-tidy --quiet "$@" 2> >(grep -v ' warnings\? generated\.$' >&2)
}
echo "clang-tidy: ${#files[@]} files with $database"
failed=0
printf '%s\n' "${product[@]}" | tidy -p "$build" || failed=1
printf '%s\n' "${others[@]}" | tidy -p "$build" --checks=-readability-identifier-naming || failed=1

# The Windows program's files, as the cross-compiler sees them: clang-tidy's own compiler takes
# a Windows target, and the cross-compiler's search list for the C++ library and the system's
# headers (not its compiler-own headers, for which clang has its own).
windows=(common/PlatformWin32.cpp tool/win32/*.cpp)
unchecked=""
if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
  # Said, not hidden: the last line names what was left out.
  echo "clang-tidy: no cross-compiler (scripts/deps.sh --windows installs it):" \
    "${#windows[@]} Windows files not checked" >&2
  unchecked=" (the Windows files not checked)"
else
  if [ ! -f "$windows_build/compile_commands.json" ]; then
    cmake --preset windows -B "$windows_build" >/dev/null
  fi
  cross=$(grep -m1 -o '"command": "[^ ]*' "$windows_build/compile_commands.json" | sed 's/.*"//')
  target=(--extra-arg=--target=x86_64-w64-windows-gnu)
  while read -r dir; do
    case "$dir" in
    */c++* | */mingw32/include) target+=("--extra-arg=-isystem$(realpath "$dir")") ;;
    esac
  done < <("$cross" -xc++ -E -v - </dev/null 2>&1 |
    sed -n '/^#include <...> search starts here:$/,/^End of search list\.$/{s/^ //p}')
  echo "clang-tidy: ${#windows[@]} Windows files with $windows_build/compile_commands.json"
  printf '%s\n' "${windows[@]}" | tidy -p "$windows_build" "${target[@]}" || failed=1
fi

if ((failed)); then
  echo "clang-tidy: findings above" >&2
  exit 1
fi
echo "clang-tidy: no findings$unchecked"
