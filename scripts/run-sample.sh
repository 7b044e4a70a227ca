#!/usr/bin/env bash
# Runs the tool once on the bundled sample drawing through the host stand-in, and says where
# the result and the before/after pictures are. With a display the user works the dialog;
# without one the tool runs on a virtual display and OK is pressed with the saved row.
# Extra arguments go to q208-host (e.g. --keys Escape, --timeout 120).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${Q208_BUILD_DIR:-build}
out=$build/sample-run
for f in "$build/q208" "$build/q208-host"; do
  if [ ! -x "$f" ]; then
    echo "$f is missing: build first (./run does)." >&2
    exit 1
  fi
done

args=(--tool "$build/q208" --drawing host/sample/drawing.txt --dat host/sample/q208.dat
      --out "$out")
status=0
if [ -n "${DISPLAY:-}" ]; then
  echo "The tool's window opens now: choose a pattern and press OK (or Cancel to change nothing)."
  "$build/q208-host" "${args[@]}" "$@" || status=$?
else
  echo "No DISPLAY: the tool runs on a virtual display (Xvfb), and OK is pressed for you with"
  echo "the pattern row saved in host/sample/q208.dat."
  xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
    "$build/q208-host" "${args[@]}" --keys Return "$@" || status=$?
fi
echo
echo "The drawing sent: host/sample/drawing.txt"
echo "The result and the pictures are in $out/ (open the .svg files in a web browser)."
exit "$status"
