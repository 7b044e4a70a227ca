#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the tool need, but only those
# that are missing, so a warm machine pays nothing.
#   scripts/deps.sh            the Linux build, its tests and the sample run
#   scripts/deps.sh --windows  also the Windows cross-build and its tests under Wine: mingw-w64,
#                              Wine, an X server for its windows, the X tools its end-to-end
#                              test watches and photographs them with (xev, xwd) and the
#                              ja_JP.UTF-8 locale that gives Wine the Japanese ANSI code page
set -euo pipefail

packages=(
  cmake ninja-build g++ clang clang-format clang-tidy libclang-rt-14-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libx11-dev libgl-dev
  xvfb xdotool
  fonts-ipafont-gothic python3
)
windows_packages=(
  g++-mingw-w64-x86-64-posix wine wine64 locales x11-apps x11-utils
)

windows=false
case "${1:-}" in
  --windows) windows=true ;;
  "") ;;
  *)
    echo "usage: $0 [--windows]" >&2
    exit 2
    ;;
esac
if $windows; then packages+=("${windows_packages[@]}"); fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Without the locale itself Wine still reports code page 932 but cannot pass Japanese file names.
if $windows && ! locale -a 2>/dev/null | grep -qix 'ja_JP\.utf-\?8'; then
  echo "Generating the ja_JP.UTF-8 locale"
  "${sudo_cmd[@]}" localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
fi
