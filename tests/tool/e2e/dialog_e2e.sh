#!/usr/bin/env bash
# Runs the real tool as the host would: the executable alone in a fresh folder beside an
# exchange file and a settings file, on a private X server, with a key pressed in its window. A
# user's Enter must rewrite both files; a user's Escape must leave both untouched.
# Usage: dialog_e2e.sh path/to/q208 path/to/q208-host path/to/q208-settings
#
# Escape goes through the host stand-in, which starts the tool, waits for its window and presses
# the key. Enter is pressed here instead, since the stand-in cannot check two things this case
# holds: it always starts the tool in the tool's own folder, where a tool that looked for its
# files in the working folder would find them too, whereas the real host starts it from another
# folder; and it finds the window by the tool's process, never reading the caption the user sees.
set -euo pipefail

exe=$(realpath "$1")
host=$(realpath "$2")
settings=$(realpath "$3")
root=$(cd "$(dirname "$0")/../../.." && pwd)
# shellcheck source-path=SCRIPTDIR/../../.. source=scripts/xvfb.sh
source "$root/scripts/xvfb.sh"
title='q208－破線な曲線'
# Every wait below is for an event: the server naming its display, the window being mapped, the
# tool ending. This limit only ends a wait that would otherwise hang; it is generous because a
# sanitizer build starts slowly.
hang_seconds=60

for tool in Xvfb xdotool timeout; do
  if ! command -v "$tool" >/dev/null; then
    echo "FAIL: $tool is missing (scripts/deps.sh installs it)"
    exit 1
  fi
done

work=$(mktemp -d)
tool_pid=
search_pid=
cleanup() {
  for pid in $search_pid $tool_pid; do kill "$pid" 2>/dev/null || true; done
  xvfb_stop
  rm -rf "$work"
}
trap cleanup EXIT
# A test runner that gives up sends TERM; the server must still go.
trap 'exit 143' TERM INT HUP

fail() {
  echo "FAIL: $*"
  for log in "$work"/*/tool.log "$work"/*/tool-output.txt "$work"/*.log; do
    [ -s "$log" ] && { echo "--- $log"; cat "$log"; }
  done
  exit 1
}

xvfb_start "$work/xvfb.log" || fail "Xvfb reported no display"
export DISPLAY=$xvfb_display
# The window must open on that server even where the session also offers Wayland.
export QT_QPA_PLATFORM=xcb

crlf() { printf '%s\r\n' "$@"; }

# A straight curve 12 long on layer group 2, layer 3, colour 5, from indicated point 1.
{ printf '\xEF\xBB\xBF'; crlf lg2 ly3 lc5 lt1 lw0 'hp1 0 0' '0 0 12 0'; } >"$work/drawing.txt"

# Window at 120, 80; row 3 chosen with solid " 3 " and blank 2. Without a byte-order mark and
# with bare LF, so a rewrite is plain to see.
"$settings" --no-mark --lf left=120 top=80 row=3 pitch.3.1=' 3 ' pitch.3.2=2 comment.3=e2e \
  >"$work/settings.dat" || fail "q208-settings could not write the settings"

# A fresh folder $1 with the tool, the drawing as the exchange file and the settings.
new_folder() {
  mkdir "$1"
  cp "$exe" "$1/q208"
  cp "$work/drawing.txt" "$1/JWC_TEMP.TXT"
  cp "$work/settings.dat" "$1/q208.dat"
}

# Starts the tool in folder $1 from another working folder, waits for its window to be mapped,
# checks the caption, gives it key $2 and waits for the tool to end. A tool that hangs is ended
# by `timeout` (status 124).
run_with_key() {
  local dir=$1 key=$2 win name
  (cd / && exec timeout "$hang_seconds" "$dir/q208" >"$dir/tool.log" 2>&1) &
  tool_pid=$!
  timeout "$hang_seconds" xdotool search --sync --onlyvisible --name '^q208' \
    >"$dir/window" 2>/dev/null &
  search_pid=$!
  # Whichever comes first: the window shown, or the tool ending without one.
  wait -n "$search_pid" "$tool_pid" || true
  if kill -0 "$search_pid" 2>/dev/null; then
    kill "$search_pid" 2>/dev/null || true
    fail "the tool ended before showing its window"
  fi
  search_pid=
  win=$(head -n1 "$dir/window")
  [ -n "$win" ] || fail "no window within ${hang_seconds}s"
  name=$(xdotool getwindowname "$win")
  [ "$name" = "$title" ] || fail "window caption is '$name'"
  xdotool windowfocus --sync "$win"
  xdotool key --clearmodifiers "$key"
  local status=0
  wait "$tool_pid" || status=$?
  tool_pid=
  [ "$status" -ne 124 ] || fail "the tool did not end after $key"
  [ "$status" -eq 0 ] || fail "the tool exited with $status after $key"
}

# Runs the tool through the host stand-in with folder $1 and key $2. The stand-in ends with 1
# when the tool could not start or did not end in time, so a key that never reached the window
# fails here too: the tool would still be waiting for it. Whether a window was shown, the key
# pressed and how the tool ended only its report says.
run_through_host() {
  local dir=$1 key=$2 report status=0
  report=$work/$(basename "$dir")-host.log
  "$host" --tool "$exe" --drawing "$work/drawing.txt" --dat "$work/settings.dat" --out "$dir" \
    --keys "$key" --timeout "$hang_seconds" >"$report" 2>&1 || status=$?
  [ "$status" -eq 0 ] || fail "the host stand-in ended with $status"
  if grep -q '^Found no window of the tool' "$report"; then
    fail "the tool ended before showing its window"
  fi
  grep -q "^Pressed $key in the tool's window" "$report" || fail "the stand-in did not press $key"
  if grep -qE '^The tool (exited with code|was ended by signal) ' "$report"; then
    fail "the tool did not exit cleanly after $key"
  fi
}

same_file() {
  cmp -s "$1" "$2" || {
    echo "--- want $2"; od -c "$2" | head -40; echo "--- got $1"; od -c "$1" | head -40
    fail "$(basename "$1") differs"
  }
}

# ---- Enter: OK with row 3 ----
dir="$work/ok"
new_folder "$dir"
run_with_key "$dir" Return

{ printf '\xEF\xBB\xBF'; crlf hd lg2 ly3 lc5 pn5 lt1 lw0 '0 0 3 0' '5 0 8 0' '10 0 12 0'; } \
  >"$work/want.TXT"
same_file "$dir/JWC_TEMP.TXT" "$work/want.TXT"

# Saved as the run saves: pitches as numbers, UTF-8 with its mark, CR LF.
"$settings" left=120 top=80 row=3 pitch.3.1=3 pitch.3.2=2 comment.3=e2e >"$work/want.dat" ||
  fail "q208-settings could not write the settings wanted"
same_file "$dir/q208.dat" "$work/want.dat"
echo "ok: Enter rewrote the exchange file and the settings file"

# ---- Escape: Cancel ----
dir="$work/cancel"
run_through_host "$dir" Escape
same_file "$dir/JWC_TEMP.TXT" "$work/drawing.txt"
same_file "$dir/q208.dat" "$work/settings.dat"
echo "ok: Escape left both files as they were"
