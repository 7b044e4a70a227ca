#!/usr/bin/env bash
# Runs the tool once on a drawing through the host stand-in, and says where the result and the
# before/after pictures are. ./run builds first and comes here; --help says what it takes.
set -euo pipefail
caller=$PWD
cd "$(dirname "$0")/.."
build=${Q208_BUILD_DIR:-build}

usage() {
  cat <<USAGE
usage: ./run [DRAWING [SETTINGS]] [--keys Return|Escape] [--timeout SECONDS] [--out DIR]

Builds the tool and the host stand-in q208-host where they are missing or old, then runs the
tool once as the host CAD program would: the drawing goes to it as its exchange file, and on
OK its answer is applied.
  DRAWING    an exchange file (JWC_TEMP.TXT lines); default host/sample/drawing.txt
  SETTINGS   a q208.dat; default host/sample/q208.dat. A copy goes beside the tool, so what the
             dialog saves changes the copy, never this file.
With a DISPLAY, the tool's window opens there: choose a pattern and press OK, or Cancel to
change nothing. The tool is ended if it has not exited after 600 s.
Without one, it opens on a virtual display (Xvfb) and a key is pressed for you: Return (OK with
the pattern row saved in SETTINGS), or the one --keys names (Return or Escape). A message box
the tool shows is closed for you and its text printed. The tool is ended after 60 s.
  --keys KEY        Return or Escape, pressed in the tool's window, with a display too (the
                    time limit is then 60 s)
  --timeout SECONDS another time limit for the tool
  --out DIR         where the run goes instead of $build/sample-run/
The result drawing (result.txt), the pictures before.svg and after.svg and the tool's own
output (tool-output.txt) go to $build/sample-run/, replacing an earlier run's. Q208_BUILD_DIR
names a configured build folder of your own to build and run the programs of instead of build/.

The host stand-in's own options, which ./run passes on:
USAGE
  if [ -x "$build/q208-host" ]; then
    "$build/q208-host" --help | sed 's/^/  /'
  else
    echo "  (listed by $build/q208-host --help once ./run has built it)"
  fi
}

for a in "$@"; do
  case "$a" in
    --help | -h)
      usage
      exit 0
      ;;
  esac
done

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
  echo "\"$1\" is neither a drawing, a settings file nor an option (they start with --):" >&2
  echo "./run --help says what ./run takes." >&2
  exit 2
fi
if [ ! -f "$drawing" ]; then
  echo "There is no file $drawing: give an exchange file (JWC_TEMP.TXT lines) as the drawing." >&2
  exit 2
fi
if [ ! -f "$settings" ]; then
  echo "There is no file $settings: give a q208.dat as the settings, or leave it out to use" >&2
  echo "host/sample/q208.dat." >&2
  exit 2
fi

# Absolute, so that the paths reported are right from the folder the user started in.
out=$(absolute_from "$PWD" "$build")/sample-run
given_out=false
given_keys=false
# The options as the stand-in gets them: it runs from here, so a folder --out names relative to
# the caller's is made absolute. It takes the last of each option given; so does what is said
# here.
options=()
while [ $# -gt 0 ]; do
  case "$1" in
    --out)
      options+=("$1")
      shift
      if [ $# -gt 0 ]; then
        out=$(absolute_from "$caller" "$1")
        given_out=true
        options+=("$out")
        shift
      fi
      continue
      ;;
    --keys) given_keys=true ;;
  esac
  options+=("$1")
  shift
done
for f in "$build/q208" "$build/q208-host"; do
  if [ ! -x "$f" ]; then
    echo "$f is missing: build first (./run does)." >&2
    exit 1
  fi
done

args=(--tool "$build/q208" --drawing "$drawing" --dat "$settings" --out "$out")
if [ -z "${DISPLAY:-}" ]; then
  # A key given later takes the place of this one.
  args+=(--keys Return)
elif ! $given_keys; then
  echo "The tool's window opens now: choose a pattern and press OK (or Cancel to change nothing)."
fi
status=0
"$build/q208-host" "${args[@]}" ${options[@]+"${options[@]}"} || status=$?
echo
case "$status" in
  0)
    where="$out/"
    if $given_out; then where="$out/ (the folder --out named)"; fi
    echo "The drawing sent: $drawing"
    echo "The settings beside the tool: $settings (its copy there holds what the dialog saved)"
    echo "The result and the pictures are in $where: open the .svg files in a web browser."
    ;;
  2) echo "Nothing ran: ./run --help says what ./run takes." ;;
  *) echo "The run did not go as asked (exit $status): the lines above say what happened." ;;
esac
exit "$status"
