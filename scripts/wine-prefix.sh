#!/usr/bin/env bash
# A Wine prefix for testing the Windows build as a Japanese user runs it: the ja_JP.UTF-8 locale
# (ANSI code page 932, Japanese file names), booted on an X display so that windows can appear
# later, and Japanese fonts in place of the Windows ones it lacks.
#
#   scripts/wine-prefix.sh [--prefix DIR] [--fresh] [--display :N] [-- COMMAND [ARG...]]
#
# Makes the prefix at DIR (default build-windows/wineprefix), or reuses it when it is complete;
# --fresh always makes it anew. With a COMMAND, runs it with WINEPREFIX, LC_ALL, WINEDEBUG and
# DISPLAY exported and an X display up (a private Xvfb unless --display names one), then stops
# the prefix's Wine processes and the private Xvfb, and exits with the COMMAND's status. Without
# one, prints those settings as `export` lines.
#
# Sourced, it only defines the functions below, for scripts that manage the display themselves.
#
# The first Wine process of a session starts services that keep its standard output open, so
# every Wine start here writes to a file, never to a pipe a caller would wait on.

# shellcheck source=xvfb.sh
source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"

# Exports what every Wine start in the prefix needs.
wine_prefix_env() {
  export WINEPREFIX
  WINEPREFIX=$(realpath -m "$1")
  export Q208_WINEPREFIX=$WINEPREFIX
  export LC_ALL=ja_JP.UTF-8
  export WINEDEBUG=-all
  # No .NET or HTML engine: their installers would wait for a click on a dialog.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  export WINEARCH=win64
}

wine_prefix_ready() { [ -f "$1/.q208-ready" ]; }

# Makes the prefix at $1 unless it is complete; "fresh" as $2 makes it anew. Needs DISPLAY. Two
# callers at once are fine: the second waits for the first and then finds the prefix ready.
wine_prefix_make() {
  local dir fresh=${2:-} log
  dir=$(realpath -m "$1")
  if ! locale -a 2>/dev/null | grep -qix 'ja_JP\.utf-\?8'; then
    echo "the ja_JP.UTF-8 locale is missing (scripts/deps.sh --windows makes it)" >&2
    return 1
  fi
  : "${DISPLAY:?the prefix must boot on an X display}"
  # Made anew means removed first: never a folder that holds anything but a Wine prefix.
  if [ -n "$(ls -A "$dir" 2>/dev/null)" ] && [ ! -f "$dir/system.reg" ]; then
    echo "$dir is not a Wine prefix; not touching it" >&2
    return 1
  fi
  mkdir -p "$(dirname "$dir")"
  (
    flock 9
    if [ "$fresh" = fresh ]; then
      WINEPREFIX=$dir wineserver -k >/dev/null 2>&1 || true
      rm -rf "$dir"
    fi
    wine_prefix_ready "$dir" && exit 0
    rm -rf "$dir"
    log="$dir.log"
    (
      wine_prefix_env "$dir"
      wine wineboot -i
      # Proportional where Windows is proportional: Tahoma falls back to a proportional Japanese
      # gothic there, and so do the dialog fonts of message boxes.
      for font in 'MS UI Gothic' 'MS PGothic' 'Tahoma' 'MS Shell Dlg' 'MS Shell Dlg 2'; do
        wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$font" /d IPAPGothic /f
      done
      wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'MS Gothic' /d IPAGothic /f
      # The registry reaches the disk when the session ends.
      wineserver -w
    ) </dev/null >"$log" 2>&1 || {
      echo "could not make the Wine prefix $dir:" >&2
      cat "$log" >&2
      exit 1
    }
    touch "$dir/.q208-ready"
  ) 9>"$dir.lock"
}

# Ends every Wine process of the prefix.
wine_prefix_stop() {
  local dir
  dir=$(realpath -m "$1")
  [ -f "$dir/system.reg" ] || return 0
  WINEPREFIX=$dir wineserver -k >/dev/null 2>&1 || true
}

if [ "${BASH_SOURCE[0]}" != "$0" ]; then
  return 0
fi

set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
prefix=$root/build-windows/wineprefix
fresh=
display=
while [ $# -gt 0 ]; do
  case "$1" in
    --prefix)
      prefix=$2
      shift 2
      ;;
    --fresh)
      fresh=fresh
      shift
      ;;
    --display)
      display=$2
      shift 2
      ;;
    --)
      shift
      break
      ;;
    *)
      echo "usage: $0 [--prefix DIR] [--fresh] [--display :N] [-- COMMAND [ARG...]]" >&2
      exit 2
      ;;
  esac
done

finish() {
  wine_prefix_stop "$prefix"
  xvfb_stop
}
trap finish EXIT
trap 'exit 143' TERM INT HUP

if [ -n "$display" ]; then
  export DISPLAY=$display
else
  xvfb_start /dev/null
  export DISPLAY=$xvfb_display
fi
wine_prefix_make "$prefix" "$fresh"
wine_prefix_env "$prefix"

if [ $# -eq 0 ]; then
  printf 'export %s=%q\n' WINEPREFIX "$WINEPREFIX" LC_ALL "$LC_ALL" WINEDEBUG "$WINEDEBUG" \
    WINEDLLOVERRIDES "$WINEDLLOVERRIDES"
  # A private display ends with this script; one named by --display goes on.
  if [ -n "$display" ]; then printf 'export DISPLAY=%q\n' "$display"; fi
  exit 0
fi
status=0
"$@" || status=$?
exit "$status"
