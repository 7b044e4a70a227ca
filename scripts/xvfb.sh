# shellcheck shell=bash disable=SC2034  # xvfb_display is for the scripts that source this one
# A private X server for the shell tests, sourced by them:
#   xvfb_start LOG  starts Xvfb on a display number nobody uses and returns once it accepts
#                   clients, with its display (":N") in xvfb_display and its process in
#                   xvfb_pid; what the server says goes to the file LOG (/dev/null: nowhere)
#   xvfb_stop       ends it, and does nothing when none runs; callers call it from their EXIT
#                   trap, which a sourced file must not take over
# The screen is the one the host stand-in gives its own server (host/HostDisplay.cpp), large
# enough for the Windows dialog with its preview pane at 192 dpi, and its message boxes.

xvfb_pid=
xvfb_display=

xvfb_start() {
  local log=$1 dir number=
  # The server picks a free number itself and writes it to the pipe once it takes clients; one
  # that ends first closes the pipe, and the read sees no number. The limit on the read only
  # ends a server that hangs. Without -noreset the server resets when its last client leaves,
  # and a client that comes and goes between the tool's (xdotool, xev) could find it gone.
  dir=$(mktemp -d "${TMPDIR:-/tmp}/q208-xvfb.XXXXXX") || return 1
  mkfifo "$dir/display"
  Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp -noreset 3>"$dir/display" \
    >/dev/null 2>"$log" &
  xvfb_pid=$!
  read -r -t 60 number <"$dir/display" || true
  rm -rf "$dir"
  if [ -z "$number" ]; then
    echo "Xvfb reported no display" >&2
    xvfb_stop
    return 1
  fi
  xvfb_display=:$number
}

xvfb_stop() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
  fi
}
