#!/usr/bin/env bash
# Runs the whole tool without its window (bench_memory --run) from two builds on copies of the
# same inputs and compares what a user gets: the answer JWC_TEMP.TXT and the saved q208.dat byte
# for byte, the messages shown, the exit code, whether OK was taken, and the files left in the
# folder. For a change that must not change a single byte of any of them.
#   scripts/same-bytes.sh OLD_BUILD NEW_BUILD [OTHERS...]
# Each input is run with OK, Cancel and OK with Escape held from the close's first poll, each in
# a folder that takes new files and in one that takes none (the answer and the settings then
# rewritten in place); the benchmark's selections also with Escape pressed once the close has
# written part of the answer (from its 1000th poll).
# The inputs: the sample, the fuzzing corpus, the sample in other encodings, every drawing and
# settings file the run's fuzz seeds are made of (tests/fuzz/seeds.py: the suites' fixtures and
# generated chains), and the benchmark's selections: OTHERS entities beside their chain for each
# number given, and for "long" the one whose answer is about twice the file (bench_memory
# --inputs ... long, 58 MB). Without OTHERS: 100000 and long.
# Each BUILD is a build folder of the default preset with bench_memory built (cmake --build
# --preset default --target bench_memory) whose --run knows escape and inplace (bench_memory
# --run-modes). A tree older than those runs builds with this bench/ in its place, in a copy of
# its own (git worktree add ../old COMMIT, then bench/ copied over). NEW_BUILD's bench_memory
# makes the benchmark's inputs. Prints one line per input and run: the sizes of the input
# (drawing+settings) and of what was written (old/new). Fails if any differs, showing where.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 2 ]; then
  echo "usage: scripts/same-bytes.sh OLD_BUILD NEW_BUILD [OTHERS...]" >&2
  exit 2
fi
old=$(realpath "$1")
new=$(realpath "$2")
shift 2
if [ $# -gt 0 ]; then sizes=("$@"); else sizes=(100000 long); fi
for b in "$old" "$new"; do
  if [ ! -x "$b/bench_memory" ]; then
    echo "same-bytes.sh: $b/bench_memory is missing: build it with --target bench_memory" >&2
    exit 2
  fi
  # An older build takes --run-modes for a benchmark flag it does not know and, filtered to
  # nothing, runs nothing and says nothing: a build that would run "escape" as Cancel.
  if ! "$b/bench_memory" --run-modes --benchmark_filter='^$' 2>/dev/null | grep -q inplace; then
    echo "same-bytes.sh: $b/bench_memory --run knows no escape or inplace: build it with a" \
      "bench/ that has them" >&2
    exit 2
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

names=()
# Input NAME: a folder with DRAWING as JWC_TEMP.TXT and SETTINGS as q208.dat.
add() {
  mkdir -p "$work/in/$1"
  cp "$2" "$work/in/$1/JWC_TEMP.TXT"
  cp "$3" "$work/in/$1/q208.dat"
  names+=("$1")
}
# The bytes after a UTF-8 mark.
unmarked() { tail -c +4 "$1"; }

drawing=host/sample/drawing.txt
settings=host/sample/q208.dat
add sample "$drawing" "$settings"
for f in tests/fuzz/corpus/*; do add "corpus/$(basename "$f")" "$f" "$settings"; done

# The sample drawing is stored as UTF-8 with its mark; the reader also meets it without one, as
# UTF-16 and in the ANSI code page.
unmarked "$drawing" >"$work/utf8"
{ printf '\xff\xfe'; unmarked "$drawing" | iconv -f UTF-8 -t UTF-16LE; } >"$work/utf16le"
unmarked "$drawing" | iconv -f UTF-8 -t CP932 >"$work/cp932"
add drawing-utf8-unmarked "$work/utf8" "$settings"
add drawing-utf16le "$work/utf16le" "$settings"
add drawing-cp932 "$work/cp932" "$settings"

# Settings without a mark that must still read as they did: pure ASCII (the comments dropped),
# and the ANSI code page.
unmarked "$settings" | LC_ALL=C tr -d '\200-\377' >"$work/ascii.dat"
unmarked "$settings" | iconv -f UTF-8 -t CP932 >"$work/cp932.dat"
add settings-ascii-unmarked "$drawing" "$work/ascii.dat"
add settings-cp932-unmarked "$drawing" "$work/cp932.dat"

# The run's fuzz seeds, each split into its settings (when it has any) and its drawing.
python3 tests/fuzz/seeds.py "$work/seeds" >/dev/null
python3 - "$work/seeds/run" "$work/in" <<'SPLIT' >"$work/seed-names"
import pathlib, sys
separator = b"\n==JWC_TEMP.TXT==\n"
for seed in sorted(pathlib.Path(sys.argv[1]).iterdir()):
    data = seed.read_bytes()[1:]
    folder = pathlib.Path(sys.argv[2]) / "seed" / seed.name
    folder.mkdir(parents=True)
    settings, found, drawing = data.partition(separator)
    if found:
        (folder / "q208.dat").write_bytes(settings)
    (folder / "JWC_TEMP.TXT").write_bytes(drawing if found else data)
    print("seed/" + seed.name)
SPLIT
mapfile -t -O "${#names[@]}" names <"$work/seed-names"

# The memory benchmark's selection (a chain of 10,000 among OTHERS) and settings, made by the
# new build's benchmark: both builds then run on copies of the very same files.
bench_names=()
for others in "${sizes[@]}"; do
  mkdir -p "$work/in/bench-$others"
  if [ "$others" = long ]; then
    "$new/bench_memory" --inputs "$work/in/bench-$others" 700000 long
  else
    "$new/bench_memory" --inputs "$work/in/bench-$others" "$others"
  fi
  names+=("bench-$others")
  bench_names+=("bench-$others")
done

size() { stat -c %s "$1" 2>/dev/null || echo -; }
# Runs BUILD's tool with BUTTON (as --run takes it, and "inplace" after it for a folder that
# takes no new file) on a fresh copy of input NAME in folder SIDE, and writes beside it
# SIDE.status (exit code, whether OK was taken) and SIDE.files (what the folder holds).
run() {
  local build=$1 name=$2 button=$3 side=$work/run/$4
  rm -rf "$side"
  mkdir -p "$side"
  cp "$work/in/$name/"* "$side/"
  local code=0
  # shellcheck disable=SC2086  # the button's words are two arguments
  "$build/bench_memory" --run "$side" $button >"$work/run/$4.out" \
    2>"$work/run/$4.messages" || code=$?
  echo "exit $code, OK taken $(cut -d' ' -f2 "$work/run/$4.out")" >"$work/run/$4.status"
  ls -A "$side" >"$work/run/$4.files"
}

# The same bytes, or neither there.
same_file() { if [ -e "$1" ] || [ -e "$2" ]; then cmp -s "$1" "$2"; fi; }

is_bench() {
  local b
  for b in "${bench_names[@]}"; do [ "$b" = "$1" ] && return 0; done
  return 1
}

differ=0
runs=0
for name in "${names[@]}"; do
  in_size="$(size "$work/in/$name/JWC_TEMP.TXT")+$(size "$work/in/$name/q208.dat")"
  buttons=(ok cancel escape)
  is_bench "$name" && buttons+=(escape:1000)
  for button in "${buttons[@]}" "${buttons[@]/%/ inplace}"; do
    runs=$((runs + 1))
    run "$old" "$name" "$button" old
    run "$new" "$name" "$button" new
    verdict=same
    for f in JWC_TEMP.TXT q208.dat; do
      same_file "$work/run/old/$f" "$work/run/new/$f" || verdict=DIFFERENT
    done
    cmp -s "$work/run/old.status" "$work/run/new.status" || verdict=DIFFERENT
    cmp -s "$work/run/old.files" "$work/run/new.files" || verdict=DIFFERENT
    cmp -s "$work/run/old.messages" "$work/run/new.messages" || verdict=DIFFERENT
    cat "$work/run/new.messages" >>"$work/messages"
    printf '%-9s %-24s %11s B  %-19s  JWC_TEMP.TXT %s/%s  q208.dat %s/%s  %s\n' "$verdict" \
      "$name" "$in_size" "$button" \
      "$(size "$work/run/old/JWC_TEMP.TXT")" "$(size "$work/run/new/JWC_TEMP.TXT")" \
      "$(size "$work/run/old/q208.dat")" "$(size "$work/run/new/q208.dat")" \
      "$(cat "$work/run/old.status")"
    if [ "$verdict" != same ]; then
      differ=1
      for f in JWC_TEMP.TXT q208.dat; do
        cmp -l "$work/run/old/$f" "$work/run/new/$f" 2>&1 | head -5 |
          sed "s|^|    $f (byte, old, new in octal): |" || true
      done
      diff "$work/run/old.status" "$work/run/new.status" | sed 's/^/    /' || true
      diff "$work/run/old.files" "$work/run/new.files" | sed 's/^/    /' || true
      diff "$work/run/old.messages" "$work/run/new.messages" | sed 's/^/    /' || true
    fi
  done
done
echo "$runs runs on each build, $(grep -c . "$work/messages" || true) messages" \
  "shown; $([ "$differ" = 0 ] && echo "every one the same" || echo "SOME DIFFER")"
exit "$differ"
