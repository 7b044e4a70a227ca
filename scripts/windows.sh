#!/usr/bin/env bash
# CI's Windows stage: installs what the cross-build and Wine need, builds q208.exe and the core
# test suites with the windows preset, checks q208.exe's resources (version, icon, manifest), runs
# the suites and the end-to-end test of q208.exe under Wine in a fresh prefix with the Japanese
# locale, and packs the download for users.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh --windows
cmake --preset windows >/dev/null
cmake --build --preset windows

echo "== resources of q208.exe"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-windows/CMakeCache.txt)
tests/windows/resources.py build-windows/q208.exe "$version"

# The end-to-end test holds q208.exe's answer against the Linux build's, and writes its settings
# files with the Linux build's q208-settings; only these are built, so that the stage stands alone.
cmake --preset default >/dev/null
cmake --build --preset default --target q208 q208-host q208-settings

# The end-to-end test waits for events; the limit on the whole of it only ends one that hangs.
echo "== core suites and q208.exe under Wine"
rm -rf build-windows/test-results
scripts/wine-prefix.sh --prefix build-windows/wineprefix --fresh -- bash -c '
  ctest --preset windows &&
  timeout 600 tests/windows/e2e.sh build-windows/q208.exe build-windows/winprobe.exe build \
    build-windows/e2e'

echo "== package"
scripts/package-windows.sh
