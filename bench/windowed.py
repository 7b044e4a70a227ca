#!/usr/bin/env python3
"""The whole windowed run as a user has it: the real q208 (and q208.exe under Wine) on a private
display, with its window and preview pane, driven with the keyboard; each process's peak resident
memory and time, against the exchange file's size.

    bench/windowed.py [--rounds N] [--zoom] [--no-headless] [--inputs-from BUILD]
                      [--only WORDS] BUILD[,WINDOWS_BUILD] ...

BUILD is a build folder of the default preset with q208 and bench_memory built; WINDOWS_BUILD,
when given, one of the windows preset with q208.exe. With several builds each run is made for
every build in turn, round after round, and the table has a column for each: figures beside each
other taken in one sitting, as this shared machine's speed drifts from one minute to the next.
The first build's bench_memory writes the selections, so that every build runs on the same bytes;
--inputs-from names another build for that, for a first build older than this benchmark.
--only keeps the runs whose label holds WORDS ("long, ok", "Wine").

The selections: "long", whose answer is about twice the file (a chain of 100,000 long slanting
elements among 700,000 others, cp932, 58 MB; its answer 117 MB); "present", the memory
benchmark's drawing of a million entities with its chain of 100,000 (77 MB); and "tiny", the
sample drawing, which shows what the process costs before any drawing (the toolkit, X, fonts).
Row 1, solid 3 and blank 2, is chosen in each.

Each run starts the tool in a fresh folder as the host leaves it (the executable, JWC_TEMP.TXT,
q208.dat), waits for its window to be mapped, then for the pane to show its picture, and only
then presses the key. The program says nothing when its picture is ready, so the wait looks at
the screen: it reads the pane's pixels until they hold ink, two looks in a row agree and the tool
has used no processor time between them (/proc/PID/stat). The runs:

  ok        Return
  cancel    Escape
  escape    Return, and Escape held down at once and released when the tool has ended: the
            close re-emits the selection while the key is down, so the answer holds only the
            dashes (checked: it has no "hd")
  inplace   Return in a folder that takes no new file (its mode 0555; as root the tool is
            started without the capabilities that let root write there anyway), so the answer
            is rewritten in place (checked: nothing else is left in the folder)
  zoomed    with --zoom: the pane zoomed 39 wheel notches in over its middle, that picture
            awaited, then one notch more and Escape at once, while the worker makes the picture
            40 notches in

Wine runs ok, cancel and escape (its keys sent to its window, which it takes without the focus):
running as root it enforces no folder's access list, so the in-place figure is Linux only.

The peak is the kernel's count for the finished process (ru_maxrss from wait4), which covers
each program the process ran in turn, so also Wine's loader and q208.exe after it; the tools are
started from a small process of their own (see Spawner). "whole" is from the start to the exit,
"close" from the key to the exit. "headless" runs bench_memory --run
on the same selections, without a window (Escape and in place only where that build knows them).
Nothing here runs in ./test or .ci/run: it takes minutes, and is run by hand.
"""
import ctypes
import json
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# The xwd reader the Windows end-to-end test looks at its screenshots with.
sys.path.insert(0, os.path.join(ROOT, "tests", "windows"))
from screenshot import parse_xwd  # noqa: E402
TITLE = "q208－破線な曲線"
# Only ends a wait that would otherwise hang; a run takes seconds.
HANG_SECONDS = 300
PANE_WIDTH = 300
WHITE = (255, 255, 255)
ZOOM_NOTCHES = 40

# The capabilities that let root pass permission checks, as the suites drop them.
CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER = 1, 2, 3
PR_CAPBSET_DROP = 24


class Failed(Exception):
    pass


def drop_permission_overrides():
    """In the child before it starts the tool: a tool started as root keeps none of them."""
    if os.geteuid() != 0:
        return
    libc = ctypes.CDLL(None, use_errno=True)
    for cap in (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER):
        if libc.prctl(PR_CAPBSET_DROP, cap, 0, 0, 0) != 0:
            os._exit(126)


class Display:
    """A private Xvfb, as scripts/xvfb.sh starts it: it names its display once it takes clients."""

    def __init__(self):
        reader, writer = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(writer), "-screen", "0", "1920x1200x24", "-nolisten",
             "tcp", "-noreset"], pass_fds=(writer,), stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(writer)
        number = b""
        with os.fdopen(reader, "rb") as r:
            while not number.endswith(b"\n"):
                chunk = r.read(1)
                if not chunk:
                    break
                number += chunk
        if not number.strip():
            self.stop()
            raise Failed("Xvfb reported no display")
        self.name = ":" + number.decode().strip()

    def stop(self):
        if self.server.poll() is None:
            self.server.terminate()
            self.server.wait()


def pane_look(env, window):
    """What the pane shows: its pixels inside the paper, and whether any is ink. The pane is the
    white paper in the window's right part, found as the box of its white pixels, so that the
    look needs neither the window's frame (Wine draws one) nor its scale."""
    shot = subprocess.run(["xwd", "-id", window, "-silent"], env=env, capture_output=True)
    if shot.returncode != 0 or len(shot.stdout) < 100:
        return None, False
    width, height, pixel = parse_xwd(shot.stdout)
    left = max(0, width - PANE_WIDTH - 20)
    rows = [[pixel(x, y) for x in range(left, width)] for y in range(height)]
    whites = [(x, y) for y, row in enumerate(rows) for x, p in enumerate(row) if p == WHITE]
    if not whites:
        return None, False
    x0, x1 = min(x for x, _ in whites) + 3, max(x for x, _ in whites) - 3
    y0, y1 = min(y for _, y in whites) + 3, max(y for _, y in whites) - 3
    inside = tuple(tuple(rows[y][x0:x1]) for y in range(y0, y1))
    ink = any(p != WHITE for row in inside for p in row)
    return inside, ink


class Spawner:
    """Starts the tools from a process forked before this one has grown. A process's peak counts
    the memory of the one it was forked from (the copy it starts as, and under vfork the very
    same memory until it runs the tool), so a tool started from here would never show less than
    all the screenshots this program has read; from this small one it shows its own."""

    def __init__(self):
        to_child, self._commands = os.pipe()
        self._reports, from_child = os.pipe()
        self.pid = os.fork()
        if self.pid == 0:
            os.close(self._commands)
            os.close(self._reports)
            self._serve(os.fdopen(to_child, "r"), os.fdopen(from_child, "w"))
            os._exit(0)
        os.close(to_child)
        os.close(from_child)
        self._out = os.fdopen(self._commands, "w")
        self._in = os.fdopen(self._reports, "r")

    @staticmethod
    def _serve(commands, reports):
        for line in commands:
            argv, env, drop = json.loads(line)
            pid = os.fork()
            if pid == 0:
                try:
                    os.chdir("/")
                    null = os.open(os.devnull, os.O_RDWR)
                    for fd in (0, 1, 2):
                        os.dup2(null, fd)
                    if drop:
                        drop_permission_overrides()
                    os.execvpe(argv[0], argv, env)
                finally:
                    os._exit(127)
            reports.write(json.dumps({"pid": pid}) + "\n")
            reports.flush()
            _, status, usage = os.wait4(pid, 0)
            reports.write(json.dumps({"end": time.monotonic(),
                                      "status": os.waitstatus_to_exitcode(status),
                                      "maxrss": usage.ru_maxrss}) + "\n")
            reports.flush()

    def start(self, argv, env, drop):
        self._out.write(json.dumps([argv, env, drop]) + "\n")
        self._out.flush()
        return json.loads(self._in.readline())["pid"]

    def ended(self):
        return json.loads(self._in.readline())

    def stop(self):
        self._out.close()
        os.waitpid(self.pid, 0)


class Tool:
    """One start of the tool; its end is awaited through a pidfd, so no wait guesses a time."""

    def __init__(self, spawner, argv, env, drop):
        self.spawner = spawner
        self.start = time.monotonic()
        self.pid = spawner.start(argv, env, drop)
        self.pidfd = os.pidfd_open(self.pid)
        self.end = None
        self.status = None
        self.peak = None

    def running(self):
        return self.end is None and not select.select([self.pidfd], [], [], 0)[0]

    def wait_beside(self, helper):
        """Waits until `helper` (a Popen) or the tool ends; True when the helper did."""
        helper_fd = os.pidfd_open(helper.pid)
        try:
            ready, _, _ = select.select([helper_fd, self.pidfd], [], [], HANG_SECONDS)
            if not ready:
                raise Failed("neither the tool nor its helper ended")
            if helper_fd in ready:
                helper.wait()
                return True
            self.reap()
            return False
        finally:
            os.close(helper_fd)

    def reap(self):
        if self.end is None:
            report = self.spawner.ended()
            self.end, self.status = report["end"], report["status"]
            self.peak = report["maxrss"] * 1024
            os.close(self.pidfd)

    def stop(self):
        if self.end is None:
            try:
                os.kill(self.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.reap()


def xdotool(env, *args):
    return subprocess.Popen(["xdotool", *args], env=env, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True)


def find_window(tool, env, wine):
    """The tool's dialog once it is mapped: by its process, or under Wine, where the window's
    process is Wine's, by its caption."""
    if wine:
        search = xdotool(env, "search", "--sync", "--onlyvisible", "--name", "^" + TITLE + "$")
    else:
        search = xdotool(env, "search", "--sync", "--onlyvisible", "--pid", str(tool.pid))
    if not tool.wait_beside(search):
        search.kill()
        search.wait()
        raise Failed("the tool ended before showing its window")
    ids = [line for line in search.stdout.read().split("\n") if line]
    if not ids:
        raise Failed("no window found")
    return ids[-1]


def cpu_ticks(pid):
    """The processor time the process has used, in clock ticks; None once it has gone."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])
    except (OSError, IndexError, ValueError):
        return None


def wait_for_picture(tool, env, window, other_than=None):
    """Looks at the pane until it shows ink (other than `other_than`, a look before) and the
    tool has done nothing between two looks that agree: the picture is made and painted, and the
    pane's worker sleeps. Gives that look."""
    last = last_ticks = None
    while True:
        if not tool.running():
            raise Failed("the tool ended before its pane showed a picture")
        ticks = cpu_ticks(tool.pid)
        inside, ink = pane_look(env, window)
        if ink and inside == last and ticks == last_ticks and inside != other_than:
            return inside
        last, last_ticks = inside, ticks


def press(env, window, wine, *keys):
    """Keys as xdotool's words (key K, keydown K ...). Without a window manager only the focus
    itself can be asked for; Wine takes keys sent to its window."""
    if wine:
        argv = ["xdotool", "keyup", "--window", window, "Escape", "Return"]
        subprocess.run(argv, env=env, stderr=subprocess.DEVNULL)
        words = []
        for word in keys:
            words += [word, "--window", window] if word in ("key", "keydown", "keyup") else [word]
        subprocess.run(["xdotool", *words], env=env, stderr=subprocess.DEVNULL, check=True)
    else:
        subprocess.run(["xdotool", "windowfocus", "--sync", window, *keys], env=env,
                       stderr=subprocess.DEVNULL, check=True)


def zoom_in(env, window, notches):
    """The wheel turned in over the pane's middle, a notch a click."""
    geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], env=env,
                              capture_output=True, text=True, check=True).stdout
    size = dict(line.split("=", 1) for line in geometry.split())
    x, y = int(size["WIDTH"]) - PANE_WIDTH // 2, int(size["HEIGHT"]) // 2
    # Apart: chained after the move, the click would go to the window as a sent event, which
    # the toolkit does not take for the wheel.
    subprocess.run(["xdotool", "mousemove", "--sync", "--window", window, str(x), str(y)], env=env,
                   stderr=subprocess.DEVNULL, check=True)
    subprocess.run(["xdotool", "click", "--repeat", str(notches), "--delay", "1", "4"],
                   env=env, stderr=subprocess.DEVNULL, check=True)


def read_head(path):
    with open(path, "rb") as f:
        head = f.read(8)
    return head[3:] if head.startswith(b"\xef\xbb\xbf") else head


class Selection:
    def __init__(self, name, folder):
        self.name = name
        self.drawing = os.path.join(folder, "JWC_TEMP.TXT")
        self.settings = os.path.join(folder, "q208.dat")
        self.size = os.path.getsize(self.drawing)


def make_selections(bench_memory, work):
    if not knows_modes(bench_memory):
        # An older one would take the arguments for its benchmark's and run them all.
        raise Failed(f"{bench_memory} cannot write the selections: give --inputs-from")
    made = []
    for name, args in (("long", ["700000", "long"]), ("present", ["1000000"])):
        folder = os.path.join(work, "in", name)
        os.makedirs(folder)
        subprocess.run([bench_memory, "--inputs", folder, *args], check=True)
        made.append(Selection(name, folder))
    folder = os.path.join(work, "in", "tiny")
    os.makedirs(folder)
    shutil.copy(os.path.join(ROOT, "host", "sample", "drawing.txt"),
                os.path.join(folder, "JWC_TEMP.TXT"))
    shutil.copy(os.path.join(ROOT, "host", "sample", "q208.dat"), os.path.join(folder, "q208.dat"))
    made.append(Selection("tiny", folder))
    return {s.name: s for s in made}


def fresh_folder(work, selection, exe=None):
    folder = os.path.join(work, "run")
    if os.path.isdir(folder):
        os.chmod(folder, 0o755)
        shutil.rmtree(folder)
    os.makedirs(folder)
    shutil.copy(selection.drawing, folder)
    shutil.copy(selection.settings, folder)
    if exe:
        shutil.copy(exe, folder)
    # Written out first, so the run does not pay for writing back the copies beside its answer.
    os.sync()
    return folder


class Figure:
    def __init__(self, peak, whole, close=None):
        self.peak, self.whole, self.close = peak, whole, close


def windowed_run(spawner, work, display_env, exe, selection, mode, wine):
    folder = fresh_folder(work, selection, exe)
    env = dict(display_env)
    in_place = mode == "inplace"
    if in_place:
        os.chmod(folder, 0o555)
    tool_path = os.path.join(folder, os.path.basename(exe))
    argv = ["wine", tool_path] if wine else [tool_path]
    tool = Tool(spawner, argv, env, in_place)
    try:
        window = find_window(tool, env, wine)
        fitted = wait_for_picture(tool, env, window)
        if mode == "zoomed":
            # The picture one notch short made first, so that the worker is idle and starts
            # on the last notch's picture at once: the key then comes while it draws that.
            zoom_in(env, window, ZOOM_NOTCHES - 1)
            wait_for_picture(tool, env, window, fitted)
            zoom_in(env, window, 1)
        key = {"ok": ["key", "Return"], "cancel": ["key", "Escape"],
               "escape": ["key", "Return", "keydown", "Escape"], "inplace": ["key", "Return"],
               "zoomed": ["key", "Escape"]}[mode]
        pressed = time.monotonic()
        press(env, window, wine, *key)
        tool.reap()
    finally:
        tool.stop()
        if mode == "escape":
            subprocess.run(["xdotool", "keyup", "Escape"], env=env, stderr=subprocess.DEVNULL)
        os.chmod(folder, 0o755)
    if tool.status != 0:
        raise Failed(f"{mode}: the tool exited with {tool.status}")
    check_answer(folder, selection, mode, exe)
    return Figure(tool.peak, tool.end - tool.start, tool.end - pressed)


def check_answer(folder, selection, mode, exe):
    """The run did what its key asked: each mode leaves its own kind of answer."""
    answer = os.path.join(folder, "JWC_TEMP.TXT")
    head = read_head(answer)
    if mode in ("cancel", "zoomed"):
        with open(answer, "rb") as a, open(selection.drawing, "rb") as d:
            if a.read() != d.read():
                raise Failed(f"{mode}: the exchange file changed")
    elif mode == "escape":
        if head.startswith(b"hd"):
            raise Failed("escape: the answer begins with hd, so Escape was not seen in the close")
    elif not head.startswith(b"hd"):
        raise Failed(f"{mode}: the answer does not begin with hd")
    if mode == "inplace":
        left = sorted(os.listdir(folder))
        if left != sorted(["JWC_TEMP.TXT", "q208.dat", os.path.basename(exe)]):
            raise Failed(f"inplace: the folder holds {left}")


def headless_run(work, bench_memory, selection, mode):
    """bench_memory --run, which reads its own peak and prints it."""
    folder = fresh_folder(work, selection)
    start = time.monotonic()
    child = subprocess.run([bench_memory, "--run", folder] + mode.split(), capture_output=True,
                           text=True)
    end = time.monotonic()
    if child.returncode != 0:
        raise Failed(f"bench_memory --run {mode} exited with {child.returncode}")
    return Figure(int(child.stdout.split()[0]), end - start)


def knows_modes(bench_memory):
    out = subprocess.run([bench_memory, "--run-modes", "--benchmark_filter=^$"],
                         capture_output=True, text=True).stdout
    return "inplace" in out


def wine_env(display):
    """The Windows suites' prefix of this tree (made on first use), on our display."""
    prefix = os.path.join(ROOT, "build-windows", "wineprefix")
    out = subprocess.run([os.path.join(ROOT, "scripts", "wine-prefix.sh"), "--prefix", prefix,
                          "--display", display], capture_output=True, text=True, check=True).stdout
    env = {}
    for line in out.splitlines():
        if line.startswith("export "):
            name, _, value = line[len("export "):].partition("=")
            env[name] = value.strip("'\"")
    return env


def cell(figure, size):
    if figure is None:
        return "—"
    text = f"{figure.peak / 2**20:.1f} MiB"
    if size > 1_000_000:
        text += f" ({figure.peak / size:.1f}×)"
    text += f", {figure.whole:.2f} s"
    if figure.close is not None:
        text += f" (close {figure.close:.2f} s)"
    return text


def main(argv):
    rounds, zoom, headless, builds, inputs_from, only = 1, False, True, [], None, ""

    args = argv[1:]
    while args:
        a = args.pop(0)
        if a == "--rounds":
            rounds = int(args.pop(0))
        elif a == "--zoom":
            zoom = True
        elif a == "--no-headless":
            headless = False
        elif a == "--only":
            only = args.pop(0)
        elif a == "--inputs-from":
            inputs_from = os.path.abspath(args.pop(0))
        elif a.startswith("-"):
            sys.exit(__doc__)
        else:
            linux, _, windows = a.partition(",")
            builds.append((os.path.abspath(linux), os.path.abspath(windows) if windows else None))
    if not builds:
        sys.exit(__doc__)
    for linux, windows in builds:
        for path in [os.path.join(linux, "q208"), os.path.join(linux, "bench_memory")] + (
                [os.path.join(windows, "q208.exe")] if windows else []):
            if not os.path.isfile(path):
                sys.exit(f"windowed.py: {path} is missing")

    spawner = Spawner()
    work = tempfile.mkdtemp(prefix="q208-bench-windowed-")
    display = None
    wine_envs = {}
    try:
        display = Display()
        selections = make_selections(
            os.path.join(inputs_from or builds[0][0], "bench_memory"), work)
        env = {"PATH": os.environ.get("PATH", ""), "HOME": os.environ.get("HOME", "/root"),
               "DISPLAY": display.name, "QT_QPA_PLATFORM": "xcb"}
        # Each row: (label, selection, how it runs, mode).
        rows = []
        for name in ("long", "present"):
            for mode in ("ok", "cancel", "escape", "inplace") + (("zoomed",) if zoom else ()):
                if name == "present" and mode in ("escape", "inplace", "zoomed"):
                    continue
                rows.append((f"Linux, {name}, {mode}", name, "linux", mode))
        rows.append(("Linux, tiny, ok", "tiny", "linux", "ok"))
        if any(w for _, w in builds):
            for mode in ("ok", "cancel", "escape"):
                rows.append((f"Wine, long, {mode}", "long", "wine", mode))
            rows.append(("Wine, tiny, ok", "tiny", "wine", "ok"))
        if headless:
            for name in ("long", "present"):
                for mode in ("ok", "cancel", "escape:1000", "inplace"):
                    rows.append((f"headless, {name}, {mode}", name, "headless", mode))
        rows = [row for row in rows if only in row[0]]
        for _, windows in builds:
            if windows:
                wine_envs[windows] = dict(env, **wine_env(display.name))
        results = {}
        for _ in range(rounds):
            for label, name, how, mode in rows:
                for b, (linux, windows) in enumerate(builds):
                    selection = selections[name]
                    figure = None
                    if how == "linux":
                        figure = windowed_run(spawner, work, env, os.path.join(linux, "q208"),
                                              selection, mode, False)
                    elif how == "wine" and windows:
                        figure = windowed_run(spawner, work, wine_envs[windows],
                                              os.path.join(windows, "q208.exe"), selection, mode,
                                              True)
                    elif how == "headless":
                        bench_memory = os.path.join(linux, "bench_memory")
                        if mode in ("ok", "cancel") or knows_modes(bench_memory):
                            figure = headless_run(work, bench_memory, selection, mode)
                    results.setdefault((label, b), []).append(figure)
                    print(f"{label:28} build {b + 1}: {cell(figure, selection.size)}",
                          file=sys.stderr, flush=True)
        print("| run | " + " | ".join(f"build {b + 1}" for b in range(len(builds))) + " |")
        print("|---|" + "---:|" * len(builds))
        for label, name, _, _ in rows:
            cells = []
            for b in range(len(builds)):
                figures = [f for f in results[(label, b)] if f is not None]
                if not figures:
                    cells.append("—")
                    continue
                # The round with the median whole time stands for the build.
                figures.sort(key=lambda f: f.whole)
                cells.append(cell(figures[len(figures) // 2], selections[name].size))
            print(f"| {label} | " + " | ".join(cells) + " |")
        print()
        for name, s in selections.items():
            print(f"{name}: {s.size:,} bytes")
        for b, (linux, windows) in enumerate(builds):
            print(f"build {b + 1}: {linux}" + (f", {windows}" if windows else ""))
    except Failed as e:
        sys.exit(f"windowed.py: {e}")
    finally:
        if wine_envs:
            # The prefix's services end with its server, on our display.
            subprocess.run(["wineserver", "-k"], env=next(iter(wine_envs.values())),
                           stderr=subprocess.DEVNULL)
        if display:
            display.stop()
        spawner.stop()
        run = os.path.join(work, "run")
        if os.path.isdir(run):
            os.chmod(run, 0o755)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main(sys.argv)
