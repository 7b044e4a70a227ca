#!/usr/bin/env bash
# Runs the whole tool without its window (bench_memory --run) from two builds on copies of the
# same inputs, OK and Cancel each, and compares what a user gets: the answer JWC_TEMP.TXT and the
# saved q208.dat byte for byte, the messages shown, the exit code, whether OK was taken, and the
# files left in the folder. For a change that must not change a single byte of any of them.
#   scripts/same-bytes.sh OLD_BUILD NEW_BUILD [OTHERS...]
# The inputs: the sample, the fuzzing corpus, the sample in other encodings, every drawing and
# settings file the run's fuzz seeds are made of (tests/fuzz/seeds.py: the suites' fixtures and
# generated chains), and the benchmark's selection with OTHERS entities beside its chain (100000
# unless given; 1000000 makes the drawing of a million).
# Each BUILD is a build folder of the default preset with bench_memory built (cmake --build
# --preset default --target bench_memory); an older commit builds in a worktree of its own
# (git worktree add ../old COMMIT). NEW_BUILD's bench_memory makes the benchmark's inputs. Prints one line per input and button: the sizes of the input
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
sizes=("${@:-100000}")
for b in "$old" "$new"; do
  if [ ! -x "$b/bench_memory" ]; then
    echo "same-bytes.sh: $b/bench_memory is missing: build it with --target bench_memory" >&2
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
for others in "${sizes[@]}"; do
  mkdir -p "$work/in/bench-$others"
  "$new/bench_memory" --inputs "$work/in/bench-$others" "$others"
  names+=("bench-$others")
done

size() { stat -c %s "$1" 2>/dev/null || echo -; }
# Runs BUILD's tool with BUTTON on a fresh copy of input NAME in folder SIDE, and writes beside
# it SIDE.status (exit code, whether OK was taken) and SIDE.files (what the folder holds).
run() {
  local build=$1 name=$2 button=$3 side=$work/run/$4
  rm -rf "$side"
  mkdir -p "$side"
  cp "$work/in/$name/"* "$side/"
  local code=0
  "$build/bench_memory" --run "$side" "$button" >"$work/run/$4.out" \
    2>"$work/run/$4.messages" || code=$?
  echo "exit $code, OK taken $(cut -d' ' -f2 "$work/run/$4.out")" >"$work/run/$4.status"
  ls -A "$side" >"$work/run/$4.files"
}

# The same bytes, or neither there.
same_file() { if [ -e "$1" ] || [ -e "$2" ]; then cmp -s "$1" "$2"; fi; }

differ=0
for name in "${names[@]}"; do
  in_size="$(size "$work/in/$name/JWC_TEMP.TXT")+$(size "$work/in/$name/q208.dat")"
  for button in ok cancel; do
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
    printf '%-9s %-24s %11s B  %-6s  JWC_TEMP.TXT %s/%s  q208.dat %s/%s  %s\n' "$verdict" \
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
echo "$((2 * ${#names[@]})) runs on each build, $(grep -c . "$work/messages" || true) messages" \
  "shown; $([ "$differ" = 0 ] && echo "every one the same" || echo "SOME DIFFER")"
exit "$differ"
