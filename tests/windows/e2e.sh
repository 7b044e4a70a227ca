#!/usr/bin/env bash
# The Windows program as users meet it: q208.exe alone in a folder whose name holds Japanese
# characters and spaces, beside the exchange file and the settings file, started by Wine the
# way the host starts it, and worked with the keyboard.
#   - OK on the sample drawing answers as the Linux build does (numbers within 1e-12);
#   - Cancel leaves both files byte for byte;
#   - a refused OK shows its message box with the title and the text, and closing the box
#     keeps the dialog; closing the dialog then (Alt+F4) writes nothing;
#   - each box's text is on the tool's standard error, one line, by the time the box shows;
#   - a drawing in cp932 without a byte-order mark comes back in cp932; Alt+K and Alt+Y work;
#   - an answer that cannot be written is said in a message box, and the exit code is 1;
#   - a file the user marked read-only is never replaced: a read-only exchange file keeps its
#     bytes and its mark, the box says the answer was not written and the exit code is 1; a
#     read-only q208.dat keeps its bytes and its mark, the box says the settings were not saved,
#     and the answer is written (exit code 0);
#   - the Japanese captions render as text (a screenshot is kept in OUT/dialog.png);
#   - at 144 and 192 dpi the dialog is the 96-dpi dialog scaled, within 3 %, and its captions
#     show as many ink shapes as at 96 dpi (screenshots in OUT/dialog-DPI.png);
#   - at 96 and 144 dpi the preview pane shows, along a straight curve, the dashes of the chosen
#     row, and follows a change of row, of the both-ends box and of a typed pitch
#     (OUT/pane-DPI-*.png);
#   - at 96, 144 and 192 dpi the pane marks the element of another colour at the far end and the
#     part before the start that goes, each in its ink, the band's second line shows whole text,
#     and a click on it shows the next finding (OUT/findings-DPI-*.png); Escape writes nothing;
#   - moved to a monitor of 144 dpi (WM_DPICHANGED), the dialog takes the rectangle the system
#     suggests, its controls stand where they stand in a dialog started at 144 dpi, and its
#     captions show as at 96 dpi (OUT/dialog-moved.png).
# Usage: e2e.sh Q208_EXE WINPROBE_EXE LINUX_BUILD_DIR OUT
# Needs a booted Wine prefix (WINEPREFIX) with a Japanese locale (LC_ALL) and an X display
# (DISPLAY), as scripts/wine-prefix.sh sets them up; LINUX_BUILD_DIR holds q208, q208-host and
# q208-settings.
set -euo pipefail

exe=$(realpath "$1")
probe=$(realpath "$2")
linux=$(realpath "$3")
out=$4
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
title='q208－破線な曲線'
wait_seconds=60

: "${WINEPREFIX:?run under scripts/wine-prefix.sh}" "${DISPLAY:?no X display}"
mkdir -p "$out"
out=$(realpath "$out")
work=$(mktemp -d)
tool_pid=
xev_pid=
marked=  # a file marked read-only, once a test has marked one
cleanup() {
  if [ -n "$tool_pid" ] && kill -0 "$tool_pid" 2>/dev/null; then kill "$tool_pid" 2>/dev/null || true; fi
  if [ -n "$xev_pid" ]; then kill "$xev_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

# On standard error: a wait that fails inside a command substitution would otherwise hand its
# reason to the caller's variable, and the test would end without saying why.
fail() {
  {
    echo "FAIL: $*"
    for log in "$work"/*.log; do [ -s "$log" ] && { echo "--- $log"; cat "$log"; }; done
  } >&2
  exit 1
}

crlf() { printf '%s\r\n' "$@"; }

# The visible windows that carry the application title, one X window id per line.
windows() { xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null || true; }

# Every window the screen maps, unmaps or destroys, as it happens (line-buffered, so that each
# event arrives at once): the waits recount the tool's windows on each event, not on a timer.
mkfifo "$work/x-events"
stdbuf -oL xev -root -event substructure >"$work/x-events" 2>"$work/xev.log" &
xev_pid=$!
exec 9<"$work/x-events"

# Waits until exactly N such windows are up and prints their ids. The limit on reading the next
# event only keeps a hung tool from hanging the test.
wait_windows() {
  local n=$1 ids line
  while :; do
    ids=$(windows)
    if [ "$(printf '%s' "$ids" | grep -c .)" -eq "$n" ]; then
      printf '%s\n' "$ids"
      return 0
    fi
    [ -n "$tool_pid" ] && ! kill -0 "$tool_pid" 2>/dev/null &&
      fail "the tool ended while $n window(s) were awaited${marked:+; $(marked_state)}"
    while :; do
      IFS= read -r -t "$wait_seconds" line <&9 ||
        fail "not $n window(s) titled $title within ${wait_seconds}s"
      case $line in MapNotify* | UnmapNotify* | DestroyNotify*) break ;; esac
    done
  done
}

# Starts the tool by a Windows path, as the host does, from an unrelated working folder.
start_tool() {
  (cd / && exec wine "$1" >"$work/tool.log" 2>&1) &
  tool_pid=$!
}

# Whether the tool's standard error, in $work/tool.log among Wine's own lines, holds a line that
# matches pattern $1: the tool writes each box's text there, its lines joined by " / ", before
# the box shows.
said_on_stderr() {
  local line
  while IFS= read -r line; do
    # shellcheck disable=SC2053  # $1 is a pattern
    [[ $line == $1 ]] && return 0
  done <"$work/tool.log"
  return 1
}

# Waits for the tool to end after $1, with exit code $2 (default 0). A tool that never ends is
# caught by the limit scripts/windows.sh puts on the whole test.
wait_exit() {
  local status=0
  wait "$tool_pid" || status=$?
  tool_pid=
  [ "$status" -eq "${2:-0}" ] || fail "the tool exited with $status after $1"
}

# xdotool complains on stderr that a display without a window manager has no focus.
press() { xdotool key --window "$1" "$2" 2>>"$work/xdotool.log"; }

# The dialog of a tool just started. A key that closed the previous run's window had its release
# sent to a window that was gone, and Wine keeps such a key down for every later program: the
# re-emission would take Escape as held and abandon the answer. Releasing those keys here puts
# the keyboard back as a user's would be.
new_dialog() {
  local dialog
  dialog=$(wait_windows 1)
  xdotool keyup --window "$dialog" Escape Return alt F4 2>>"$work/xdotool.log"
  printf '%s' "$dialog"
}

# What winprobe sees of the windows titled with the application title, into $work/probe.txt.
# Into a file first: Wine's services may hold a pipe open. Wine ends console lines with CR LF.
probe_windows() {
  local status=0
  wine "$probe" "$title" >"$work/probe.raw" 2>"$work/probe.log" || status=$?
  tr -d '\r' <"$work/probe.raw" >"$work/probe.txt"
  return "$status"
}

same_file() {
  cmp -s "$1" "$2" || {
    echo "--- want $2"; od -c "$2" | head -30; echo "--- got $1"; od -c "$1" | head -30
    fail "$(basename "$1") differs"
  }
}

# Windows paths of a folder in the prefix's drive C.
drive_c="$WINEPREFIX/drive_c"
[ -z "$(windows)" ] || fail "a window titled $title is already open"

# ---- OK on the sample drawing, in C:\作図 ツール\ ----
folder="$drive_c/作図 ツール"
rm -rf "$folder"
mkdir -p "$folder"
cp "$exe" "$folder/q208.exe"
cp "$root/host/sample/drawing.txt" "$folder/JWC_TEMP.TXT"
cp "$root/host/sample/q208.dat" "$folder/q208.dat"
start_tool 'C:\作図 ツール\q208.exe'
dialog=$(new_dialog)

# Where the pixels of dialog $1 are on the X screen, from what winprobe saw: the offset dx, dy
# from Wine's coordinates to the screen's, and window_rect. Without a window manager nobody draws
# a frame, and the X window may hold the client area alone; Wine's own coordinates still count
# the frame.
locate_dialog() {
  # shellcheck disable=SC2034  # --shell also sets SCREEN
  local X Y WIDTH HEIGHT SCREEN
  eval "$(xdotool getwindowgeometry --shell "$1")"
  read -r _ cl ct cr cb < <(grep -m1 '^client ' "$work/probe.txt")
  read -r _ _ wl wt _ < <(grep -m1 '^window ' "$work/probe.txt")
  if [ "$WIDTH" -eq $((cr - cl)) ] && [ "$HEIGHT" -eq $((cb - ct)) ]; then
    dx=$((X - cl)) dy=$((Y - ct))
  else
    dx=$((X - wl)) dy=$((Y - wt))
  fi
  window_rect="$X $Y $((X + WIDTH)) $((Y + HEIGHT))"
}

# Look at the dialog before it goes: the captions must be text, not boxes.
probe_windows || fail "winprobe found no dialog"
locate_dialog "$dialog"
# Where winprobe saw the control whose text is $1, in Wine's screen coordinates, as "l t r b";
# nothing when no control shows it.
control_rect() {
  awk -v want="$1" '$1 == "control" { t = $0
       for (i = 1; i <= 6; i++) sub(/^[^ ]* /, "", t)
       if (t == want) { print $3, $4, $5, $6; exit } }' "$work/probe.txt"
}
rect_of() {  # where the control whose text is $1 shows on the X screen, as l,t,r,b
  local l t r b
  read -r l t r b < <(control_rect "$1") || return 0
  echo "$((l + dx)),$((t + dy)),$((r + dx)),$((b + dy))"
}
# The screen rectangles of the controls that show the texts given, into `rects`.
rects_of() {
  local text r
  rects=()
  for text; do
    r=$(rect_of "$text")
    [ -n "$r" ] || { cat "$work/probe.txt"; fail "no control shows '$text'"; }
    rects+=("$r")
  done
}
# A screenshot into $work/shot.xwd, looked at by the command given, until it accepts the look.
# A window just mapped or scrolled may still be painting. Wine hands a window's pixels to the X
# server on a schedule of its own and no event tells another client when they are there, so this
# is the one place that tries again, a fifth of a second apart, within the limit.
until_seen() {
  for _ in $(seq 1 $((wait_seconds * 5))); do
    xwd -root -silent >"$work/shot.xwd"
    "$@" && return 0
    sleep 0.2
  done
  return 1
}
# The dialog kept in $1, looked at in `rects` by screenshot.py; function $2 accepts the look by
# screenshot.py's status. Its report is in $work/look.log.
dialog_look() {
  local status=0
  # shellcheck disable=SC2086
  python3 "$here/screenshot.py" "$work/shot.xwd" "$1" $window_rect "${rects[@]}" \
    >"$work/look.log" || status=$?
  "$2" "$status"
}
look_until() {
  local status=0
  until_seen dialog_look "$1" "$2" || status=$?
  cat "$work/look.log"
  return "$status"
}
all_text() { [ "$1" -eq 0 ]; }
rects_of '◆選択した曲線を破線状態に変更します' \
  '曲線は同一のレイヤ・線色・線種での端点同士が同一で連続する線' \
  '選択要素のレイヤ・線色・線幅で作図' 'キャンセル (&N)'
look_until "$out/dialog.png" all_text ||
  fail "the captions do not render as text; see $out/dialog.png"

press "$dialog" Return
wait_exit "Enter on the sample"

# The same drawing and settings through the Linux build.
DISPLAY=$DISPLAY "$linux/q208-host" --tool "$linux/q208" --drawing "$root/host/sample/drawing.txt" \
  --dat "$root/host/sample/q208.dat" --out "$work/linux" --keys Return >"$work/linux-host.log" 2>&1 ||
  fail "the Linux build did not answer the sample"
python3 "$here/same_answer.py" "$folder/JWC_TEMP.TXT" "$work/linux/JWC_TEMP.TXT" ||
  fail "the answer differs from the Linux build's"
same_file "$folder/q208.dat" "$work/linux/q208.dat"
printf '%s\n' "ok: OK in 'C:\\作図 ツール\\' answers the sample as the Linux build does"

# ---- A small curve: 0,0 -> 12,0 -> 12,6, with a circle and a Japanese text beside it ----
exchange_lines=(hp1\ 0\ 0 lg0 ly0 lc2 lt1 '0 0 12 0' '12 0 12 6' lc3 'ci 50 50 5' 'ch 0 20 1 0 "破線')
# Settings as the tool writes them, into file $1: row ${2:-1} chosen; row 1 empty, row 20 holds
# solid 3, blank 2; both-ends correction on; every other line as the tool first saves it.
write_settings() {
  "$linux/q208-settings" row="${2:-1}" pitch.20.1=3 pitch.20.2=2 comment.20=二十 bothends=1 >"$1" ||
    fail "q208-settings could not write $1"
}
to_cp932() { iconv -f UTF-8 -t CP932; }
to_utf8() { iconv -f CP932 -t UTF-8; }

# A folder $work/$1 with the tool, the small curve in cp932 and the settings (row ${2:-1}
# chosen); copies of both files are kept in $work/before.* to compare with afterwards.
new_folder() {
  local dir="$work/$1"
  mkdir -p "$dir"
  cp "$exe" "$dir/q208.exe"
  crlf "${exchange_lines[@]}" | to_cp932 >"$dir/JWC_TEMP.TXT"
  write_settings "$dir/q208.dat" "${2:-1}"
  cp "$dir/JWC_TEMP.TXT" "$work/before.TXT"
  cp "$dir/q208.dat" "$work/before.dat"
  printf '%s' "$dir"
}

# Both files as they were before the tool ran.
unchanged() {
  same_file "$dir/JWC_TEMP.TXT" "$work/before.TXT"
  same_file "$dir/q208.dat" "$work/before.dat"
}

# ---- Cancel (Escape) leaves both files ----
dir=$(new_folder "取消 テスト")
start_tool "$dir/q208.exe"
dialog=$(new_dialog)
press "$dialog" Escape
wait_exit "Escape"
unchanged
echo "ok: Escape left both files as they were"

# ---- A refused OK: the message box, then the dialog again ----
dir=$(new_folder "拒否 テスト")
start_tool "$dir/q208.exe"
dialog=$(new_dialog)
press "$dialog" Return
box=$(wait_windows 2 | grep -vx "$dialog")
probe_windows || true
grep -q '^window #32770 ' "$work/probe.txt" || { cat "$work/probe.txt"; fail "no message box"; }
grep -q '^control Static .* 空白部のピッチは0指定しないで下さい。$' "$work/probe.txt" ||
  { cat "$work/probe.txt"; fail "the message box does not say the blank is zero"; }
said_on_stderr '空白部のピッチは0指定しないで下さい。' ||
  fail "standard error does not say the blank is zero: $(cat "$work/tool.log")"
press "$box" Return
[ "$(wait_windows 1)" = "$dialog" ] || fail "the dialog did not stay after the message"
press "$dialog" alt+F4
wait_exit "Alt+F4 after the message"
unchanged
echo "ok: a refused OK was said in a box under the title and on standard error; the dialog stayed"
echo "ok: Alt+F4 after the message wrote nothing"

# ---- cp932 in, cp932 out; Alt+K chooses row 20, Alt+Y is OK ----
dir=$(new_folder "文字コード テスト")
start_tool "$dir/q208.exe"
dialog=$(new_dialog)
press "$dialog" alt+k
press "$dialog" alt+y
wait_exit "Alt+K, Alt+Y"
# Length 18 with solid 3, blank 2 and both ends drawn: the pattern starts 1.5 further on.
crlf hd lg0 ly0 lc3 lt1 'ci 50 50 5' cn1 cc0 'cn"$<ＭＳ ゴシック>' 'ch 0 20 1 0 "破線' lc2 pn2 \
  '0 0 4.5 0' '6.5 0 9.5 0' '11.5 0 12 0' '12 0 12 2.5' '12 4.5 12 6' | to_cp932 >"$work/want.TXT"
same_file "$dir/JWC_TEMP.TXT" "$work/want.TXT"
write_settings "$work/want.dat" 20
same_file "$dir/q208.dat" "$work/want.dat"
echo "ok: a cp932 drawing came back in cp932; Alt+K chose row 20 and Alt+Y pressed OK"

# ---- An answer that cannot be written: another program holds the exchange file ----
dir=$(new_folder "保持 テスト" 20)
start_tool "$dir/q208.exe"
dialog=$(new_dialog)
# Held from now on, after the tool has read it, until the test lets go.
# winprobe says "holding" once the file is open; read and write, so that opening the pipe waits
# for nobody. The limit on the read only keeps a hung probe from hanging the test.
mkfifo "$work/hold.in" "$work/hold.out"
exec 6<>"$work/hold.out"
(wine "$probe" --hold "$dir/JWC_TEMP.TXT" <"$work/hold.in" >"$work/hold.out" 2>"$work/hold.log") &
exec 7>"$work/hold.in"
IFS= read -r -t "$wait_seconds" said <&6 || said=
[ "${said%$'\r'}" = holding ] || fail "winprobe could not hold the exchange file ($said)"
press "$dialog" Return
box=$(wait_windows 2 | grep -vx "$dialog")
probe_windows || true
grep -q '^control Static .* 結果を書き込めませんでした。 .*JWC_TEMP.TXT ' "$work/probe.txt" ||
  { cat "$work/probe.txt"; fail "the message box does not say the answer was not written"; }
press "$box" Return
exec 7>&-
wait_exit "a held exchange file" 1
echo "ok: an answer that could not be written was said in a box and ended with exit code 1"

# ---- Files marked read-only, the mark set and read the Windows way, as a user sets it ----
# The Windows path of a file. Wine's output goes to a file first, as everywhere here.
win_path() {
  winepath -w "$1" >"$work/winepath.out" 2>>"$work/winepath.log"
  tr -d '\r\n' <"$work/winepath.out"
}
# Whether Windows sees the read-only mark on file $1: attrib lists the marks, then the path, in
# the console's code page; a file it cannot find is named too, but with more after the name.
is_read_only() {
  local path line
  path=$(win_path "$1")
  wine cmd /c attrib "$path" >"$work/attrib.out" 2>>"$work/attrib.log" || return 1
  line=$(to_utf8 <"$work/attrib.out" | tr -d '\r' | grep -F -m1 "$path") || return 1
  [[ $line == *"$path" && ${line%"$path"} == *R* ]]
}
# Marks file $1 read-only; it becomes $marked, and a copy of it as it was $marked_before.
mark_read_only() {
  marked=$1
  marked_before=$work/before.marked
  cp "$marked" "$marked_before"
  wine cmd /c attrib +r "$(win_path "$marked")" >>"$work/attrib.log" 2>&1 ||
    fail "attrib +r refused $(basename "$marked")"
  is_read_only "$marked" || fail "attrib +r did not mark $(basename "$marked") read-only"
}
# What became of the marked file, for a test that found the tool gone before its message.
marked_state() {
  local state
  if cmp -s "$marked" "$marked_before"; then state="kept its bytes"; else state="was rewritten"; fi
  if is_read_only "$marked"; then state+=", still read-only"; else state+=", no longer read-only"; fi
  printf '%s %s' "$(basename "$marked")" "$state"
}
kept_read_only() {
  same_file "$marked" "$marked_before"
  is_read_only "$marked" || fail "$(basename "$marked") lost its read-only mark"
}
# The message box over the dialog, whose text must start with heading $1 and name file $2.
message_box_says() {
  local box
  box=$(wait_windows 2 | grep -vx "$dialog")
  probe_windows || true
  grep -qE "^control Static (-?[0-9]+ ){4}$1 .*$2 " "$work/probe.txt" ||
    { cat "$work/probe.txt"; fail "no message box says '$1' about $2"; }
  press "$box" Return
}

# ---- A read-only exchange file: the answer is refused in a box, the file kept with its mark ----
dir=$(new_folder "読取専用 結果" 20)
mark_read_only "$dir/JWC_TEMP.TXT"
start_tool "$dir/q208.exe"
dialog=$(new_dialog)
press "$dialog" Return
message_box_says '結果を書き込めませんでした。' 'JWC_TEMP\.TXT'
said_on_stderr '結果を書き込めませんでした。 / *\\JWC_TEMP.TXT / ?*' ||
  fail "standard error does not say the answer was not written: $(cat "$work/tool.log")"
wait_exit "OK on a read-only exchange file" 1
kept_read_only
echo "ok: a read-only exchange file was said in a box and on standard error, kept with its mark;" \
  "the exit code was 1"

# ---- A read-only q208.dat: the settings are refused in a box, the answer is written ----
# Row 1 chosen at the start and row 20 at OK, so that saved settings would differ from these.
dir=$(new_folder "読取専用 設定")
mark_read_only "$dir/q208.dat"
start_tool "$dir/q208.exe"
dialog=$(new_dialog)
press "$dialog" alt+k
press "$dialog" alt+y
message_box_says '設定を保存できませんでした。' 'q208\.dat'
said_on_stderr '設定を保存できませんでした。 / *\\q208.dat / ?*' ||
  fail "standard error does not say the settings were not saved: $(cat "$work/tool.log")"
wait_exit "OK with a read-only q208.dat"
kept_read_only
same_file "$dir/JWC_TEMP.TXT" "$work/want.TXT"
echo "ok: a read-only q208.dat was said in a box and on standard error, kept with its mark;" \
  "the answer was written"
marked=

# ---- The dialog at 96, 144 and 192 dpi: the 96-dpi dialog scaled, every caption whole ----
# Wine takes the scale from the registry when it starts, as Windows does at sign-in.
set_dpi() {
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f \
    >"$work/reg.log" 2>&1 || fail "the registry took no LogPixels"
  wineserver -w
}
# Label4, Button2, the comment header, and RB10, which its 33 pixels clip at every scale: each
# must show as many ink shapes as at 96 dpi. Row 10 is chosen by its access key first, which
# scrolls it into view.
scale_captions=('曲線は同一のレイヤ・線色・線種での端点同士が同一で連続する線' 'キャンセル (&N)' \
  'コメント' '10 (&A)')
# At 96 dpi the two long captions must be text; the two short ones, which hold fewer distinct
# characters, must only show.
base_shapes=(6 6 1 1) base_width=0 base_height=0
# Whether every caption shows at least as many shapes as at 96 dpi; they are kept in `shapes`.
as_at_96() {
  local i
  mapfile -t shapes < <(sed -n 's/.*: \([0-9]*\) glyph shapes.*/\1/p' "$work/look.log")
  for i in "${!scale_captions[@]}"; do
    [ "${shapes[$i]:-0}" -ge "${base_shapes[$i]}" ] || return 1
  done
}
# Controls outside the pattern table, which no scrolling moves: their places in the client area,
# one "left top right bottom" line each.
placed_captions=('◆選択した曲線を破線状態に変更します' "${scale_captions[0]}" \
  '選択要素のレイヤ・線色・線幅で作図' '両端補正を行う（始点・終点に必ず作図）' 'ＯＫ (&Y)' \
  "${scale_captions[1]}")
places() {
  local text l t r b
  read -r _ cl ct _ < <(grep -m1 '^client ' "$work/probe.txt")
  for text in "${placed_captions[@]}"; do
    read -r l t r b < <(control_rect "$text") || fail "no control shows '$text'"
    echo "$((l - cl)) $((t - ct)) $((r - cl)) $((b - ct))"
  done
}
for dpi in 96 144 192; do
  set_dpi "$dpi"
  dir=$(new_folder "表示倍率 $dpi")
  start_tool "$dir/q208.exe"
  dialog=$(new_dialog)
  press "$dialog" alt+a
  probe_windows || fail "winprobe found no dialog at $dpi dpi"
  read -r _ _ wl wt wr wb _ < <(grep -m1 '^window ' "$work/probe.txt")
  outer_w=$((wr - wl)) outer_h=$((wb - wt))
  if [ "$dpi" -eq 96 ]; then
    base_width=$outer_w base_height=$outer_h
  else
    for pair in "$outer_w $base_width" "$outer_h $base_height"; do
      read -r got at96 <<<"$pair"
      want=$((at96 * dpi / 96))
      off=$((got - want))
      if [ $((1000 * ${off#-})) -gt $((30 * want)) ]; then
        fail "at $dpi dpi the dialog is ${outer_w}x${outer_h}, not ${base_width}x${base_height} scaled"
      fi
    done
  fi
  locate_dialog "$dialog"
  rects_of "${scale_captions[@]}"
  look_until "$out/dialog-$dpi.png" as_at_96 ||
    fail "at $dpi dpi a caption shows less than at 96 dpi; see $out/dialog-$dpi.png"
  [ "$dpi" -eq 96 ] && base_shapes=("${shapes[@]}")
  [ "$dpi" -eq 144 ] && places >"$work/places-144.txt"
  press "$dialog" Escape
  wait_exit "Escape at $dpi dpi"
  echo "ok: at $dpi dpi the dialog is ${outer_w}x${outer_h} and every caption shows as at 96 dpi"
done
set_dpi 96

# ---- The preview pane at 96 and 144 dpi: the dashes OK would write, where the curve is ----
# A straight curve 12 long; row 1 holds 3, 2 and row 2 holds 1, 1. pane.py reads the pane's
# middle row at the millimetres given: S solid, b blank.
pane_lines=(hp1\ 0\ 0 lg0 ly0 lc2 lt1 '0 0 12 0')
# Whether the pane reads $2 along the curve at the millimetres $3..., kept in
# OUT/pane-DPI-$1.png; what it read is in pane_got.
pane_got=
pane_reads() {
  local name=$1 want=$2
  shift 2
  pane_got=$(python3 "$here/pane.py" "$work/shot.xwd" "$pane_left" "$pane_top" "$dpi" \
    "$out/pane-$dpi-$name.png" "$@")
  [ "$pane_got" = "$want" ]
}
pane_look() {
  until_seen pane_reads "$@" ||
    fail "at $dpi dpi the pane shows $pane_got along the curve for $1, not $2; see $out/pane-$dpi-$1.png"
}
# Starts $1/q208.exe at $dpi dpi and finds its dialog and the pane's top left on the screen,
# in dialog, pane_left and pane_top.
open_pane() {
  start_tool "$1/q208.exe"
  dialog=$(new_dialog)
  probe_windows || fail "winprobe found no dialog at $dpi dpi"
  locate_dialog "$dialog"
  read -r _ cl ct _ < <(grep -m1 '^client ' "$work/probe.txt")
  pane_left=$((cl + dx + (471 * dpi + 48) / 96)) pane_top=$((ct + dy))
}
along=(1.5 3.5 5.5 7.5 9.5 11.5)
for dpi in 96 144; do
  set_dpi "$dpi"
  dir="$work/pane $dpi"
  mkdir -p "$dir"
  cp "$exe" "$dir/q208.exe"
  crlf "${pane_lines[@]}" >"$dir/JWC_TEMP.TXT"
  "$linux/q208-settings" row=1 pitch.1.1=3 pitch.1.2=2 pitch.2.1=1 pitch.2.2=1 >"$dir/q208.dat" ||
    fail "q208-settings could not write the pane's settings"
  open_pane "$dir"
  # Row 1: solid 0-3, 5-8, 10-12.
  pane_look row1 SbSSbS "${along[@]}"
  # The both-ends box, three stops back from row 1's option button round the end of the Tab
  # order: the pattern moves on by 1, solid 0-4, 6-9, 11-12.
  press "$dialog" shift+Tab
  press "$dialog" shift+Tab
  press "$dialog" shift+Tab
  press "$dialog" space
  pane_look bothends SSbSbS "${along[@]}"
  press "$dialog" space
  # Row 2 by its access key: solid 0-1, 2-3 ... 10-11.
  press "$dialog" alt+2
  pane_look row2 SbSSbb 0.5 1.5 2.5 4.5 5.5 11.5
  # Its blank typed as 3, two stops on: solid 0-1, 4-5, 8-9.
  press "$dialog" Tab
  press "$dialog" Tab
  press "$dialog" Tab
  press "$dialog" 3
  pane_look pitch SbbSbb 0.5 1.5 2.5 4.5 5.5 11.5
  press "$dialog" Escape
  wait_exit "Escape in the pane's test at $dpi dpi"
  echo "ok: at $dpi dpi the pane shows the dashes of the chosen row, both ends and a typed pitch"
done
set_dpi 96

# ---- The findings at 96, 144 and 192 dpi: each mark in its ink, the band says them in turn ----
# The curve starts 10 into its first line, so that 0-10 goes; at its far end goes on a line of
# another layer group, layer, colour and line type, whose finding is wider than the pane at every
# scale and must shrink to fit. findings.py looks for the foreign element's magenta past the end
# and the lost part's red before the start, in a fit of the curve with the part that goes and a
# quarter of the curve's size of the foreign line: 0,0 to 75,30.
findings_lines=(hp1\ 10\ 1 lg0 ly0 lc2 lt1 '0 0 60 0' '60 0 60 30' lg1 ly3 lc5 lt2 '60 30 90 30')
findings_marks=('0,0,75,30' 'foreign@63,30' 'foreign@72,30' 'lost@3,0' 'lost@7,0')
# Whether the pane shows the marks and whole text on the band's second line, other than the line
# of digest $2 if given, kept in OUT/findings-DPI-$1.png; the report is in $work/findings.log
# and the line's digest in findings_digest.
findings_digest=
findings_read() {
  local status=0
  python3 "$here/findings.py" "$work/shot.xwd" "$pane_left" "$pane_top" "$dpi" \
    "$out/findings-$dpi-$1.png" "${findings_marks[@]}" ${2:+--other-than "$2"} \
    >"$work/findings.log" || status=$?
  findings_digest=$(sed -n 's/^band: .*digest //p' "$work/findings.log")
  return "$status"
}
findings_look() {
  local status=0
  until_seen findings_read "$@" || status=$?
  cat "$work/findings.log"
  [ "$status" -eq 0 ] ||
    fail "at $dpi dpi the pane does not show the findings for $1; see $out/findings-$dpi-$1.png"
}
for dpi in 96 144 192; do
  set_dpi "$dpi"
  dir="$work/findings $dpi"
  mkdir -p "$dir"
  cp "$exe" "$dir/q208.exe"
  crlf "${findings_lines[@]}" >"$dir/JWC_TEMP.TXT"
  "$linux/q208-settings" row=1 pitch.1.1=3 pitch.1.2=2 >"$dir/q208.dat" ||
    fail "q208-settings could not write the findings' settings"
  cp "$dir/JWC_TEMP.TXT" "$work/before.TXT"
  cp "$dir/q208.dat" "$work/before.dat"
  open_pane "$dir"
  findings_look first
  first_line=$findings_digest
  # A click on the middle of the band's second line goes on to the next finding.
  pane_h=$(((363 * dpi + 48) / 96)) band_line=$(((20 * dpi + 48) / 96))
  xdotool mousemove "$((pane_left + (300 * dpi + 48) / 96 / 2))" \
    "$((pane_top + pane_h - band_line / 2))" click 1 2>>"$work/xdotool.log"
  findings_look next "$first_line"
  press "$dialog" Escape
  wait_exit "Escape in the findings' test at $dpi dpi"
  unchanged
  echo "ok: at $dpi dpi the pane marks the foreign element and the part that goes; a click on the band goes on"
done
set_dpi 96

# ---- Moved to a monitor of 144 dpi: laid out again as if it had started there ----
# Wine gives every window the one scale of its settings, so winprobe plays the system's part.
dir=$(new_folder "表示倍率の変更")
start_tool "$dir/q208.exe"
dialog=$(new_dialog)
wine "$probe" --dpi 144 "$title" >"$work/suggested.raw" 2>"$work/probe.log" ||
  fail "winprobe could not send WM_DPICHANGED"
read -r _ sl st sr sb < <(tr -d '\r' <"$work/suggested.raw")
press "$dialog" alt+a
probe_windows || fail "winprobe found no dialog after the move"
read -r _ _ wl wt wr wb _ < <(grep -m1 '^window ' "$work/probe.txt")
[ "$wl $wt $wr $wb" = "$sl $st $sr $sb" ] ||
  fail "moved, the dialog stands at $wl $wt $wr $wb, not at the suggested $sl $st $sr $sb"
places >"$work/places-moved.txt"
diff "$work/places-144.txt" "$work/places-moved.txt" >&2 ||
  fail "moved to 144 dpi, the controls stand elsewhere than in a dialog started at 144 dpi"
locate_dialog "$dialog"
rects_of "${scale_captions[@]}"
look_until "$out/dialog-moved.png" as_at_96 ||
  fail "moved to 144 dpi, a caption shows less than at 96 dpi; see $out/dialog-moved.png"
press "$dialog" Escape
wait_exit "Escape after the move"
same_file "$dir/JWC_TEMP.TXT" "$work/before.TXT"
echo "ok: moved to 144 dpi, the dialog takes the suggested place and is laid out as at 144 dpi"
