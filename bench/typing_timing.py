#!/usr/bin/env python3
"""The typing of a real program as a game would see it, on a quiet machine, with both cores
kept busy, and beside a running game (Chocolate Doom playing its demos in a window on the
same display, plus the busy loops): a 30-letter code in slot 3 typed after a real digit press (an X key event) while a
recorder window has the focus, and, from the recorder's times of arrival, how far the holds
and the letter pauses are from what was asked; then, over many presses of a digit whose slot
holds one letter, how long a digit press takes to become that letter's press. `xdotool type
--delay` types the same code as a reference, and for the Windows build a minimal Win32
program (bench/wine_timing_bench.cpp) shows what Wine itself allows. Prints figures only;
nothing is asserted.

The latency is measured in the recorder's own clock: a probe key and the digit are tapped in
one burst (bench/key_burst.cpp: the server takes them one right after the other), the probe
reaches the recorder, the digit the program; the latency is the letter's arrival minus the
probe's. The busy machine has two busy loops running, one per core, started and stopped by
the benchmark itself; the game (packages chocolate-doom and freedoom) is started and restarted
by it too, with a private HOME.

Usage (from the source root; it starts its own X display):
  bench/typing_timing.py [--linux BUILD_DIR] [--windows BUILD_DIR] [--rounds N]
                         [--latency-rounds N] [--load quiet|busy|game|all]
"""

import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
from contextlib import contextmanager
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.dont_write_bytecode = True  # keep the source tree free of __pycache__
sys.path.insert(0, str(ROOT / "tests" / "recorder"))
sys.path.insert(0, str(ROOT / "tests" / "e2e"))

CODE = "QWERTYUIOPASDFGHJKLZXCVBNMQWER"  # 30 letters, in slot 3
ONE_LETTER = "Q"  # slot 4, for the latency rounds
HOLD_MS = 100  # both hold boxes, so every hold is asked to be exactly this
PAUSE_MS = 60  # fixed letter pause
# `xdotool type --delay D` holds every key D/4 ms and pauses D/4 ms after it (measured):
# this delay asks it for the program's pause, as hold and as pause.
XDOTOOL_DELAY_MS = 4 * PAUSE_MS
PROBE_KEY = "F12"
BUSY_LOOPS = 2


def Stats(values):
    """Mean of |v|, p95 and p99 of |v|, and the value farthest from zero, or None without
    values."""
    if not values:
        return None
    absolute = sorted(abs(v) for v in values)

    def Percentile(p):
        return absolute[min(len(absolute) - 1, (len(absolute) * p) // 100)]

    return statistics.mean(absolute), Percentile(95), Percentile(99), max(values, key=abs)


def Cell(values, signed=True):
    s = Stats(values)
    if s is None:
        return "—"
    worst = f"{s[3]:+.1f}" if signed else f"{s[3]:.1f}"
    return f"{s[0]:.2f} / {s[1]:.2f} / {s[2]:.2f} / {worst} ({len(values)})"


def Letters(build, events, code):
    names = {(c.lower() if build == "linux" else str(ord(c))) for c in code}
    return [e for e in events if e.key in names]


def ProbeName(build):
    return PROBE_KEY if build == "linux" else "123"  # VK_F12


def Arrived(event):
    return event.timeUs / 1000


def Handled(event):
    return event.serverMs


def Timing(letters, hold, pause, at=Arrived):
    """Hold and pause errors against what was asked, from the events' times `at` (ms)."""
    holds, pauses = [], []
    for i in range(0, len(letters) - 1, 2):
        if letters[i].press and not letters[i + 1].press:
            holds.append(at(letters[i + 1]) - at(letters[i]) - hold)
    for i in range(1, len(letters) - 1, 2):
        if not letters[i].press and letters[i + 1].press:
            pauses.append(at(letters[i + 1]) - at(letters[i]) - pause)
    return holds, pauses


# Where a key's time is taken: when the sender sent it (bench/send_times.c), when the X server
# handled it (its event time, whole milliseconds, on the same monotonic clock), when it reached
# the recorder. A tail that is already in the first is the sender's own; one that first shows
# in the second is the server's; one only in the last is the recorder's.
STAGES = ("sent", "handled", "arrived")


class Samples:
    def __init__(self):
        self.holds = {stage: [] for stage in STAGES}
        self.pauses = {stage: [] for stage in STAGES}
        self.latencies = {stage: [] for stage in STAGES}

    def Add(self, stage, timing):
        self.holds[stage] += timing[0]
        self.pauses[stage] += timing[1]


class SendLog:
    """The lines bench/send_times.c writes for one sender, read as they come."""

    def __init__(self, directory):
        self.path = Path(directory) / "send-times.txt"
        self.read = 0

    def Env(self):
        library = SEND_TIMES_LIBRARY
        return {"LD_PRELOAD": str(library), "QW_SEND_TIMES": str(self.path)} if library else {}

    def New(self, count, timeout=5):
        """The events sent since the last call, once `count` have come or the time is up."""
        import recorder
        deadline = time.monotonic() + timeout
        while True:
            text = self.path.read_text() if self.path.exists() else ""
            lines = text[self.read:].splitlines()
            if len(lines) >= count or time.monotonic() >= deadline or not self.Env():
                break
            time.sleep(0.05)
        self.read += sum(len(line) + 1 for line in lines)
        events = []
        for line in lines:
            kind, keycode, us = line.split()
            events.append(recorder.KeyEvent(kind == "press", keycode, int(keycode), int(us)))
        return events


def Latency(build, events, code):
    probe = next((e for e in events if e.key == ProbeName(build) and e.press), None)
    letters = [e for e in Letters(build, events, code) if e.press]
    if probe is None or not letters:
        return None
    return (letters[0].timeUs - probe.timeUs) / 1000


POLICIES = {0: "normal", 1: "FIFO", 2: "round-robin", 3: "batch", 5: "idle"}


class SchedulingWatch:
    """What scheduling the Linux program's main thread, which types, has while the rounds run:
    its policy, real-time priority and nice value, read from /proc every few milliseconds."""

    def __init__(self, pid):
        import threading
        pid = pid or 0
        self.path = f"/proc/{pid}/task/{pid}/stat"
        self.seen = {}
        self.stop = threading.Event()
        self.thread = threading.Thread(target=self._Watch, daemon=True)
        self.thread.start()

    def _Watch(self):
        while not self.stop.wait(0.005):
            try:
                with open(self.path) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
            except (OSError, IndexError):
                return
            # Fields 19, 40 and 41 of stat; the split starts at field 3.
            key = (POLICIES.get(int(fields[38]), fields[38]), int(fields[37]), int(fields[16]))
            self.seen[key] = self.seen.get(key, 0) + 1

    def Report(self):
        self.stop.set()
        self.thread.join()
        return ", ".join(f"{policy} priority {priority} nice {nice} ({count} looks)"
                         for (policy, priority, nice), count in sorted(self.seen.items()))


SEND_TIMES_LIBRARY = None  # set in Main once the build is known
DUMP = None  # --dump: the Linux build's keys, one line each: round, index, kind, key, sent us,
# handled ms, arrived us


def ProgramPid(program, build, exe):
    """The process that types: the program itself, or under Wine the Unix process of the
    Windows program, whose first thread is its main thread."""
    if build == "linux":
        return program.process.pid
    found = subprocess.run(["pgrep", "-n", "-f", str(exe.name)], capture_output=True, text=True)
    return int(found.stdout.split()[0]) if found.stdout.split() else None


def Tap(burst, display, *keys):
    import harness
    harness.Run([str(burst), *keys], 10, env=display.env)


def MeasureProgram(build, buildDir, linuxDir, rounds, latencyRounds):
    import harness
    import recorder
    from library_editing import MainWindow, Ini
    exe = buildDir / ("qingwu.exe" if build == "windows" else "qingwu")
    recorderPath = buildDir / "tests" / "recorder" / (
        "win32_recorder.exe" if build == "windows" else "x11_recorder")
    burst = linuxDir / "bench" / "key_burst"
    if not exe.exists() or not recorderPath.exists() or not burst.exists():
        print(f"({build} build: {exe}, its recorder or {burst} not built: skipped)")
        return None
    display = harness.XDisplay()
    preparePrefix = harness.WineProgram.PreparePrefix
    if build == "windows":
        preparePrefix()
    runDir = harness.RunDirectory(exe)
    sends = SendLog(runDir.path) if build == "linux" else None
    if build == "windows":
        program = harness.WineProgram(runDir, display)
    else:
        program = harness.LinuxProgram(runDir, display, sends.Env())
    session = recorder.Session(build, recorderPath, recorderPath)
    samples = Samples()
    try:
        (runDir.path / "lib.秘籍").write_bytes(Ini("列表", ("键3秘籍", CODE),
                                                  ("键4秘籍", ONE_LETTER)))
        settings = runDir.path / "青梧键匣.ini"
        settings.write_bytes(Ini(
            "通用选项", ("上次秘籍", "lib"), ("小键盘", "假"), ("执行时发声", "假"),
            ("每个字母间歇", "2"), ("按下放开间歇", str(HOLD_MS)), ("按下放开上限", str(HOLD_MS)),
            ("起始值", str(PAUSE_MS))))
        written = settings.read_bytes()
        program.Start()
        MainWindow(program, build)  # waits for the window
        # Both hold bounds must be the same, or every hold is drawn between them (typed into
        # the box, a click lost on a loaded machine once made them 100 and 200 ms): the
        # program writes its settings back at the end of its start.
        harness.WaitFor("the settings written back", lambda: settings.read_bytes() != written,
                        20, alive=program.Running)
        if f"按下放开上限={HOLD_MS}".encode("gbk") not in settings.read_bytes():
            raise SystemExit(f"{build} build: the hold's upper bound is not {HOLD_MS} ms")
        harness.WineProgram.PreparePrefix = staticmethod(lambda: None)  # join the running server
        session.Start()
        time.sleep(0.5)
        watch = SchedulingWatch(ProgramPid(program, build, exe))
        pause = -(-PAUSE_MS // 10) * 10
        if sends:
            sends.New(0, timeout=0)  # what the settings' typing above sent
        for round in range(rounds + latencyRounds):
            code, digit = (CODE, "3") if round < rounds else (ONE_LETTER, "4")
            start = len(session.Events())
            Tap(burst, display, PROBE_KEY, digit)
            events = session.EventsSince(start, 2 * len(code) + 2)
            letters = Letters(build, events, code)
            if round < rounds:
                samples.Add("arrived", Timing(letters, HOLD_MS, pause))
            latency = Latency(build, events, code)
            if latency is not None:
                samples.latencies["arrived"].append(latency)
            if sends:
                sent = sends.New(2 * len(code))
                if DUMP:
                    for i, (s, e) in enumerate(zip(sent, letters)):
                        DUMP.write(f"{round} {i} {'press' if e.press else 'release'} {e.key} "
                                   f"{s.timeUs} {e.serverMs} {e.timeUs}\n")
                probe = next((e for e in events if e.key == PROBE_KEY and e.press), None)
                if round < rounds:
                    samples.Add("handled", Timing(letters, HOLD_MS, pause, at=Handled))
                    samples.Add("sent", Timing(sent, HOLD_MS, pause))
                if probe and sent and letters:
                    samples.latencies["sent"].append(sent[0].timeUs / 1000 - probe.serverMs)
                    samples.latencies["handled"].append(letters[0].serverMs - probe.serverMs)
            time.sleep(0.4 if round < rounds else 0.15)
        if watch:
            print(f"({build} build: its typing thread was seen as {watch.Report()})", flush=True)
    finally:
        session.Close()
        program.Close()
        runDir.Remove()
        harness.WineProgram.PreparePrefix = preparePrefix
    return samples


def MeasureXdotool(linuxDir, rounds):
    import harness
    import recorder
    recorderPath = linuxDir / "tests" / "recorder" / "x11_recorder"
    if not recorderPath.exists():
        return None
    session = recorder.Session("linux", recorderPath, recorderPath)
    samples = Samples()
    logDir = tempfile.mkdtemp(prefix="typing-timing-xdotool-")
    sends = SendLog(logDir)
    asked = XDOTOOL_DELAY_MS / 4
    try:
        session.Start()
        for _ in range(rounds):
            start = len(session.Events())
            harness.Run(["xdotool", "type", "--delay", str(XDOTOOL_DELAY_MS), CODE.lower()], 60,
                        env=dict(harness.XDisplay().env, **sends.Env()))
            letters = Letters("linux", session.EventsSince(start, 2 * len(CODE)), CODE)
            samples.Add("arrived", Timing(letters, asked, asked))
            samples.Add("handled", Timing(letters, asked, asked, at=Handled))
            # xdotool also sends its modifiers' state around the letters: keep the letters.
            codes = {e.code for e in letters}
            sent = [e for e in sends.New(2 * len(CODE)) if e.code in codes]
            samples.Add("sent", Timing(sent, asked, asked))
    finally:
        session.Close()
        shutil.rmtree(logDir, ignore_errors=True)
    return samples


def MeasureWineAlone(windowsDir):
    """Wine's own key path: hold and pause errors and keybd_event's latency, from the
    minimal program's output (mean|e| p95|e| worst per line)."""
    import harness
    program = windowsDir / "bench" / "wine_timing_bench.exe"
    if not program.exists():
        return None
    harness.WineProgram.PreparePrefix()
    output = harness.Run(["bash", "-c", 'source "$0"; qw_wine "$1"; wineserver -w',
                          str(harness.WINE_ENV), str(program)], 300,
                         env=harness.XDisplay().env)
    rows = {}
    for line in output.splitlines():
        for key in ("keybd_event to WM_KEYDOWN", "hold seen", "pause seen", "timer to 1.5 ms",
                    "digit's keybd_event to WM_HOTKEY", "digit's keybd_event to the letter's",
                    "waitable timer, relative"):
            if line.startswith(key):
                rows[key] = line.split()[-4:]  # n, mean, p95, worst
    return rows, output


# The game: its title loop playing demos, in a window on the benchmark's display; software
# rendering, no vsync. Not -timedemo, which draws as fast as it can but ends after a demo:
# each new start takes the keyboard focus from the recorder.
GAME = "/usr/games/chocolate-doom"
GAME_DATA = "/usr/share/games/doom/freedoom2.wad"
GAME_CONFIG = "".join(f"{key} {value}\n" for key, value in (
    ("vsync", 0), ("force_software_renderer", 1), ("fullscreen", 0), ("window_width", 640),
    ("window_height", 480)))


def StartGame(home):
    import harness
    config = Path(home) / "uncapped.cfg"
    config.write_text(GAME_CONFIG)
    env = dict(harness.XDisplay().env, HOME=home, XDG_RUNTIME_DIR=home,
               SDL_AUDIODRIVER="dummy")
    command = (f'while true; do "{GAME}" -iwad "{GAME_DATA}" -extraconfig "{config}" -window '
               f'-nograbmouse -nosound -nomusic; done >/dev/null 2>&1')
    return subprocess.Popen(["bash", "-c", command], env=env, cwd=home, start_new_session=True)


@contextmanager
def Load(condition):
    loops = []
    home = None
    try:
        if condition in ("busy", "game"):
            for _ in range(BUSY_LOOPS):
                loops.append(subprocess.Popen([sys.executable, "-c", "while True: pass"],
                                              start_new_session=True))
        if condition == "game":
            if not (Path(GAME).exists() and Path(GAME_DATA).exists()):
                raise SystemExit(f"{GAME} or {GAME_DATA} missing: install chocolate-doom and "
                                 "freedoom")
            home = tempfile.mkdtemp(prefix="typing-timing-game-")
            loops.append(StartGame(home))
            time.sleep(5)  # its start-up, then frames
        yield
    finally:
        for loop in loops:
            os.killpg(loop.pid, signal.SIGKILL)
            loop.wait()
        if home:
            shutil.rmtree(home, ignore_errors=True)


def WineCell(row):
    if not row:
        return "—"
    n, mean, p95, worst = row
    return f"{float(mean):.2f} / {float(p95):.2f} / {float(worst):+.1f} ({n})"


def Measure(condition, args):
    linuxDir, windowsDir = Path(args.linux), Path(args.windows)
    with open("/proc/loadavg") as f:
        before = f.read().split()[0]
    results = []
    with Load(condition):
        for build, buildDir in (("linux", linuxDir), ("windows", windowsDir)):
            result = MeasureProgram(build, buildDir, linuxDir, args.rounds, args.latency_rounds)
            if result:
                name = "Linux build" if build == "linux" else "Windows build under Wine"
                results.append((name, result))
        xdotool = MeasureXdotool(linuxDir, args.rounds)
        wine = MeasureWineAlone(windowsDir)
    title = {"quiet": "quiet machine",
             "busy": f"both cores busy ({BUSY_LOOPS} busy loops)",
             "game": f"beside a game (Chocolate Doom's demo loop) and {BUSY_LOOPS} busy loops"
             }[condition]
    print(f"### {title} (1-minute load average before: {before})\n")
    print("| ms, at the recorder: mean abs / p95 abs / p99 abs / worst (samples) | hold error | "
          "pause error | digit press to first letter |")
    print("|---|---|---|---|")
    rows = list(results)
    if xdotool:
        rows.append((f"`xdotool type --delay {XDOTOOL_DELAY_MS}` ({XDOTOOL_DELAY_MS // 4} ms "
                     "holds and pauses)", xdotool))
    for name, samples in rows:
        print(f"| {name} | {Cell(samples.holds['arrived'])} | {Cell(samples.pauses['arrived'])} | "
              f"{Cell(samples.latencies['arrived'], signed=False)} |")
    print(flush=True)
    if any(samples.holds["sent"] for _, samples in rows):
        print("The same keys, by where their times were taken (sent: by the sender; handled: the "
              "X server's event time, whole ms):\n")
        print("| ms: mean abs / p95 abs / p99 abs / worst (samples) | hold error | pause error | "
              "digit press (handled) to first letter |")
        print("|---|---|---|---|")
        for name, samples in rows:
            if not samples.holds["sent"]:
                continue  # no send times from a Wine program
            for stage in ("sent", "handled"):
                print(f"| {name}, {stage} | {Cell(samples.holds[stage])} | "
                      f"{Cell(samples.pauses[stage])} | "
                      f"{Cell(samples.latencies[stage], signed=False)} |")
    if wine:
        rows, _ = wine
        print(f"| Wine alone: a minimal program's keybd_event into its own window | "
              f"{WineCell(rows.get('hold seen'))} | {WineCell(rows.get('pause seen'))} | "
              f"{WineCell(rows.get('keybd_event to WM_KEYDOWN'))} (keybd_event to WM_KEYDOWN) |")
    print(flush=True)
    if wine:
        print("Wine alone: timer waits of 10 ms, and its own hotkey path (mean abs / p95 abs / worst):")
        for key in ("waitable timer, relative", "timer to 1.5 ms", "digit's keybd_event to WM_HOTKEY",
                    "digit's keybd_event to the letter's"):
            if key in wine[0]:
                print(f"  {key}: {WineCell(wine[0][key])}")
        print(flush=True)


def MakeXServerRealtime():
    """The display's Xvfb, started by with-xvfb.sh (this process's parent), round-robin."""
    parent = os.getppid()
    for status in Path("/proc").glob("[0-9]*/status"):
        try:
            fields = dict(line.split(":\t", 1) for line in status.read_text().splitlines()
                          if ":\t" in line)
        except OSError:
            continue
        if fields.get("Name", "").strip() == "Xvfb" and int(fields["PPid"]) == parent:
            pid = int(status.parent.name)
            os.sched_setscheduler(pid, os.SCHED_RR, os.sched_param(10))
            print(f"(the X server, pid {pid}, runs round-robin, priority 10)\n", flush=True)
            return
    raise SystemExit("the benchmark's Xvfb was not found")


def Main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--linux", default=str(ROOT / "build" / "linux"))
    parser.add_argument("--windows", default=str(ROOT / "build" / "windows"))
    # 35 codes: 1,050 holds and 1,015 pauses, enough for the tail.
    parser.add_argument("--rounds", type=int, default=35)
    parser.add_argument("--latency-rounds", type=int, default=200)
    parser.add_argument("--load", choices=["quiet", "busy", "game", "all"], default="all")
    parser.add_argument("--dump", help="file for the Linux build's keys, one line each")
    parser.add_argument("--x-server-realtime", action="store_true",
                        help="run the benchmark's X server round-robin (as the typing thread "
                        "is while it types), to tell its share of the tail from the program's")
    args = parser.parse_args()
    global DUMP
    if args.dump:
        DUMP = open(args.dump, "w")
    global SEND_TIMES_LIBRARY
    library = Path(args.linux).resolve() / "bench" / "libsend_times.so"
    SEND_TIMES_LIBRARY = library if library.exists() else None
    if os.environ.get("QW_TYPING_TIMING_DISPLAY") != "1":
        # A private display, so that nothing else takes the keyboard focus meanwhile.
        env = dict(os.environ, QW_TYPING_TIMING_DISPLAY="1")
        return subprocess.call(["bash", str(ROOT / "tests" / "support" / "with-xvfb.sh"),
                                sys.executable, __file__, *sys.argv[1:]], env=env)
    if args.x_server_realtime:
        MakeXServerRealtime()
    print(f"A {len(CODE)}-letter code, {HOLD_MS} ms holds, fixed {PAUSE_MS} ms pauses, "
          f"{args.rounds} rounds, and {args.latency_rounds} more presses of a one-letter code "
          f"for the latency; errors are seen minus asked\n", flush=True)
    for condition in (("quiet", "busy", "game") if args.load == "all" else (args.load,)):
        Measure(condition, args)
    return 0


if __name__ == "__main__":
    sys.exit(Main())
