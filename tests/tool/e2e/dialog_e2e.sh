#!/usr/bin/env bash
# Runs the real tool as the host would: the executable alone in a fresh folder beside an
# exchange file and a settings file, started from another working folder, on a private X
# server. A user's Enter must rewrite both files; a user's Escape must leave both untouched.
# Usage: dialog_e2e.sh path/to/q208
set -euo pipefail

exe=$(realpath "$1")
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
xvfb_pid=
tool_pid=
search_pid=
cleanup() {
  for pid in $search_pid $tool_pid; do kill "$pid" 2>/dev/null || true; done
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
# A test runner that gives up sends TERM; the server must still go.
trap 'exit 143' TERM INT HUP

fail() {
  echo "FAIL: $*"
  for log in "$work"/*/tool.log "$work/xvfb.log"; do
    [ -s "$log" ] && { echo "--- $log"; cat "$log"; }
  done
  exit 1
}

# The server picks a free display number itself and reports it through a pipe once it accepts
# clients; a server that ends first closes the pipe, and the read sees no number. It must not
# reset when its last client leaves: xdotool comes and goes while the tool connects.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
display=
read -r -t "$hang_seconds" display <"$work/display" || true
[ -n "$display" ] || fail "Xvfb reported no display"
export DISPLAY=":$display"

crlf() { printf '%s\r\n' "$@"; }

# A straight curve 12 long on layer group 2, layer 3, colour 5, from indicated point 1.
write_exchange() {
  { printf '\xEF\xBB\xBF'; crlf lg2 ly3 lc5 lt1 lw0 'hp1 0 0' '0 0 12 0'; } >"$1/JWC_TEMP.TXT"
}

# Window at 120, 80; row 3 chosen with solid " 3 " and blank 2. Written without a byte-order
# mark and with bare LF, so a rewrite is plain to see.
write_settings() {
  local lines=() r
  lines+=(120 80 3 0)
  for r in $(seq 1 20); do
    if [ "$r" -eq 3 ]; then
      lines+=(0 ' 3 ' 2 '' '' '' '' '' '' 'e2e')
    else
      lines+=(0 '' '' '' '' '' '' '' '' '')
    fi
  done
  lines+=(0)
  printf '%s\n' "${lines[@]}" >"$1/q208.dat"
}

# Starts the copied tool, waits for its window to be mapped, checks the caption, gives it the
# key and waits for the tool to end. A tool that hangs is ended by `timeout` (status 124).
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

same_file() {
  cmp -s "$1" "$2" || {
    echo "--- want $2"; od -c "$2" | head -40; echo "--- got $1"; od -c "$1" | head -40
    fail "$(basename "$1") differs"
  }
}

# ---- Enter: OK with row 3 ----
dir="$work/ok"
mkdir "$dir"
cp "$exe" "$dir/q208"
write_exchange "$dir"
write_settings "$dir"
run_with_key "$dir" Return

{ printf '\xEF\xBB\xBF'; crlf hd lg2 ly3 lc5 pn5 lt1 lw0 '0 0 3 0' '5 0 8 0' '10 0 12 0'; } \
  >"$work/want.TXT"
same_file "$dir/JWC_TEMP.TXT" "$work/want.TXT"

{
  printf '\xEF\xBB\xBF'
  crlf 120 80 3 0
  for r in $(seq 1 20); do
    if [ "$r" -eq 3 ]; then crlf 0 3 2 '' '' '' '' '' '' 'e2e'; else crlf 0 '' '' '' '' '' '' '' '' ''; fi
  done
  crlf 0
} >"$work/want.dat"
same_file "$dir/q208.dat" "$work/want.dat"
echo "ok: Enter rewrote the exchange file and the settings file"

# ---- Escape: Cancel ----
dir="$work/cancel"
mkdir "$dir"
cp "$exe" "$dir/q208"
write_exchange "$dir"
write_settings "$dir"
cp "$dir/JWC_TEMP.TXT" "$work/before.TXT"
cp "$dir/q208.dat" "$work/before.dat"
run_with_key "$dir" Escape
same_file "$dir/JWC_TEMP.TXT" "$work/before.TXT"
same_file "$dir/q208.dat" "$work/before.dat"
echo "ok: Escape left both files as they were"
