#!/usr/bin/env bash
# Runs the tool once on a drawing through the host stand-in, and says where the result and the
# before/after pictures are.
#   scripts/run-sample.sh [DRAWING [SETTINGS]] [--q208-host-option ...]
# DRAWING is an exchange file (default host/sample/drawing.txt), SETTINGS a q208.dat (default
# host/sample/q208.dat); relative names are taken from the folder this is started in. The
# arguments from the first one that starts with -- go to q208-host (e.g. --keys Escape,
# --timeout 120). With a display the user works the dialog; without one the stand-in runs the
# tool on a virtual display of its own and presses Return (OK with the saved row) unless --keys
# names another key.
set -euo pipefail
caller=$PWD
cd "$(dirname "$0")/.."

drawing=host/sample/drawing.txt
settings=host/sample/q208.dat
# $2 as it stands when absolute, else taken from the folder $1.
absolute_from() {
  case "$2" in
    /*) printf '%s\n' "$2" ;;
    *) printf '%s\n' "$1/$2" ;;
  esac
}
if [ $# -gt 0 ] && [[ "$1" != --* ]]; then
  drawing=$(absolute_from "$caller" "$1")
  shift
  if [ $# -gt 0 ] && [[ "$1" != --* ]]; then
    settings=$(absolute_from "$caller" "$1")
    shift
  fi
fi
if [ $# -gt 0 ] && [[ "$1" != --* ]]; then
  echo "\"$1\" is neither a drawing, a settings file nor a q208-host option (they start with --)." >&2
  exit 1
fi
if [ ! -f "$drawing" ]; then
  echo "There is no file $drawing: give an exchange file (JWC_TEMP.TXT lines) as the drawing." >&2
  exit 1
fi
if [ ! -f "$settings" ]; then
  echo "There is no file $settings: give a q208.dat as the settings, or leave it out to use" >&2
  echo "host/sample/q208.dat." >&2
  exit 1
fi

build=${Q208_BUILD_DIR:-build}
# Absolute, so that the paths reported are right from the folder the user started in.
out=$(absolute_from "$PWD" "$build")/sample-run
for f in "$build/q208" "$build/q208-host"; do
  if [ ! -x "$f" ]; then
    echo "$f is missing: build first (./run does)." >&2
    exit 1
  fi
done

args=(--tool "$build/q208" --drawing "$drawing" --dat "$settings" --out "$out")
status=0
if [ -n "${DISPLAY:-}" ]; then
  echo "The tool's window opens now: choose a pattern and press OK (or Cancel to change nothing)."
  "$build/q208-host" "${args[@]}" "$@" || status=$?
else
  echo "No DISPLAY: the tool runs on a virtual display (Xvfb) of the stand-in's own, and a key is"
  echo "pressed for you: Return, OK with the pattern row saved in $settings, unless --keys"
  echo "names another."
  "$build/q208-host" "${args[@]}" --keys Return "$@" || status=$?
fi
echo
echo "The drawing sent: $drawing"
echo "The settings beside the tool: $settings"
echo "The result and the pictures are in $out/ (open the .svg files in a web browser)."
exit "$status"
