"""Drives a real build of the program from outside, as a user would: a fresh run directory,
a real X display, real key and mouse events through XTest, screenshots, exit codes.

The X display comes from DISPLAY (tests/support/with-xvfb.sh provides a private Xvfb). The
Windows build runs under Wine with the prefix and code page of tests/support/wine-env.sh.
Every wait has a deadline, and every process started here is ended by its own process id.
"""

import argparse
import os
import re
import shutil
import signal
import sys
import subprocess
import tempfile
import time
from dataclasses import dataclass
from pathlib import Path

SUPPORT_DIR = Path(__file__).resolve().parent.parent / "support"
WINE_ENV = SUPPORT_DIR / "wine-env.sh"


class Failure(Exception):
    """A check of the run failed; the message says what was seen."""


@dataclass(frozen=True)
class Rect:
    x: int
    y: int
    width: int
    height: int

    def Geometry(self):
        return f"{self.width}x{self.height}+{self.x}+{self.y}"

    def __str__(self):
        return f"{self.width}x{self.height} at ({self.x}, {self.y})"


def Run(cmd, timeout, env=None, cwd=None):
    """Runs a helper tool to completion and returns its standard output."""
    try:
        done = subprocess.run(cmd, env=env, cwd=cwd, capture_output=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        raise Failure(f"{cmd[0]} did not finish within {timeout} s: {' '.join(map(str, cmd))}")
    if done.returncode != 0:
        raise Failure(f"{' '.join(map(str, cmd))} failed ({done.returncode}): "
                      f"{done.stderr.decode(errors='replace').strip()}")
    return done.stdout.decode("utf-8", errors="replace")


def WaitFor(what, poll, timeout, interval=0.1, alive=None):
    """Polls until `poll` returns something true; fails early when `alive` says the program
    has gone."""
    deadline = time.monotonic() + timeout
    while True:
        result = poll()
        if result:
            return result
        if alive is not None and not alive():
            raise Failure(f"the program ended while waiting for {what}")
        if time.monotonic() >= deadline:
            raise Failure(f"no {what} within {timeout} s")
        time.sleep(interval)


class XDisplay:
    """The X display of DISPLAY, seen and driven through xwininfo, xdotool and import."""

    # One line of `xwininfo -tree`: id, name in quotes or "(has no name)", class, geometry.
    _treeLine = re.compile(r'^\s*(0x[0-9a-f]+) (?:"(.*)"|\(has no name\)): \(.*\)\s+'
                           r'(\d+)x(\d+)[+-]-?\d+[+-]-?\d+\s+\+(-?\d+)\+(-?\d+)\s*$')

    def __init__(self):
        if not os.environ.get("DISPLAY"):
            raise Failure("DISPLAY is not set: run under tests/support/with-xvfb.sh")
        self.env = dict(os.environ, LC_ALL="C.UTF-8")

    def _Tool(self, *cmd, timeout=10):
        return Run(list(cmd), timeout, env=self.env)

    def ScreenSize(self):
        info = self._Tool("xwininfo", "-root")
        return (int(re.search(r"Width: (\d+)", info).group(1)),
                int(re.search(r"Height: (\d+)", info).group(1)))

    def Windows(self):
        """Every window of the display as (id, name, absolute rectangle), mapped or not.

        `xdotool search --name` matches WM_NAME only. Wine stores WM_NAME as a Latin-1 STRING
        with '?' for each CJK character and puts the UTF-8 caption in _NET_WM_NAME alone, so
        a search for a Chinese caption never finds a Wine window. xwininfo prints
        _NET_WM_NAME, in UTF-8 under a UTF-8 locale, for Qt and Wine windows alike."""
        found = []
        for line in self._WindowTree().splitlines():
            m = self._treeLine.match(line)
            if m:
                w, h, x, y = (int(v) for v in m.group(3, 4, 5, 6))
                found.append((int(m.group(1), 16), m.group(2) or "", Rect(x, y, w, h)))
        return found

    def _WindowTree(self, attempts=5):
        """xwininfo's tree of every window; a window that goes while xwininfo walks the tree
        makes it fail ("BadWindow", "BadDrawable"), so it is asked again."""
        for attempt in range(attempts):
            try:
                return self._Tool("xwininfo", "-root", "-tree")
            except Failure as failure:
                if "Bad" not in str(failure) or attempt == attempts - 1:
                    raise
                time.sleep(0.05)

    def IsViewable(self, window):
        try:
            return "IsViewable" in self._Tool("xwininfo", "-id", str(window))
        except Failure:
            return False  # destroyed meanwhile

    def FindWindows(self, caption):
        return [w for w, name, _ in self.Windows() if name == caption and self.IsViewable(w)]

    def WaitForWindow(self, caption, timeout, alive=None):
        """The one viewable window with exactly this caption."""
        windows = WaitFor(f"window named {caption!r}", lambda: self.FindWindows(caption),
                          timeout, interval=0.2, alive=alive)
        if len(windows) != 1:
            raise Failure(f"{len(windows)} viewable windows named {caption!r}")
        return windows[0]

    def Geometry(self, window):
        """Absolute position and size of the window's inside (its X border excluded)."""
        info = self._Tool("xwininfo", "-id", str(window))

        def Field(label):
            return int(re.search(rf"{label}:\s+(-?\d+)", info).group(1))

        return Rect(Field("Absolute upper-left X"), Field("Absolute upper-left Y"),
                    Field("Width"), Field("Height"))

    def SettledGeometry(self, window, timeout=3.0):
        """The geometry once the window stays put for a moment (a toolkit may map a window
        first and move it after)."""
        previous = self.Geometry(window)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            time.sleep(0.2)
            current = self.Geometry(window)
            if current == previous:
                break
            previous = current
        return previous

    def Property(self, window, name):
        """xprop's text for one property of the window ("... not found." when it has none)."""
        return self._Tool("xprop", "-id", str(window), name)

    def Parent(self, window):
        info = self._Tool("xwininfo", "-id", str(window), "-children")
        return int(re.search(r"Parent window id: (0x[0-9a-f]+)", info).group(1), 16)

    def Root(self):
        info = self._Tool("xwininfo", "-root")
        return int(re.search(r"Window id: (0x[0-9a-f]+)", info).group(1), 16)

    def Screenshot(self, path, rect):
        """Saves the part of the screen inside `rect` as PNG, as it is shown (other windows
        on top included), without time stamps so that equal pictures are equal files."""
        path = Path(path)
        path.parent.mkdir(parents=True, exist_ok=True)
        self._Tool("import", "-window", "root", "-crop", rect.Geometry(), "+repage", "-strip",
                   f"png:{path}", timeout=20)

    def SettledScreenshot(self, path, rect, timeout=3.0):
        """A screenshot taken once painting has stopped: two grabs in a row are equal, or the
        time is up (a blinking caret never settles)."""
        previous = None
        deadline = time.monotonic() + timeout
        while True:
            self.Screenshot(path, rect)
            current = Path(path).read_bytes()
            if current == previous or time.monotonic() >= deadline:
                return
            previous = current
            time.sleep(0.3)

    def ColourCount(self, png):
        return int(self._Tool("identify", "-format", "%k", str(png)).strip())

    def Click(self, x, y, button=1):
        self.MoveMouse(x, y)
        self._Tool("xdotool", "click", str(button))

    def PointerAt(self):
        fields = dict(line.split("=", 1) for line in
                      self._Tool("xdotool", "getmouselocation", "--shell").split())
        return int(fields["X"]), int(fields["Y"])

    def MoveMouse(self, x, y):
        # `mousemove --sync` waits for a motion, which never comes when the pointer is there
        # already (the display keeps it where the last test left it: no server reset).
        if self.PointerAt() != (x, y):
            self._Tool("xdotool", "mousemove", "--sync", str(x), str(y))

    def Focus(self, window):
        self._Tool("xdotool", "windowfocus", "--sync", str(window))

    def Key(self, *keys):
        self._Tool("xdotool", "key", "--delay", "50", *keys)

    def KeyboardMapping(self):
        """keycode -> the keysyms of the core keyboard mapping."""
        mapping = {}
        for line in self._Tool("xmodmap", "-pke").splitlines():
            number, _, keysyms = line.removeprefix("keycode").partition("=")
            mapping[int(number)] = keysyms.split()
        return mapping


class RunDirectory:
    """A fresh, empty directory holding a copy of the program (and any fixture files), as a
    user's folder would; the program takes it as its run directory."""

    def __init__(self, program, fixtures=()):
        program = Path(program)
        if not program.is_file():
            raise Failure(f"missing program {program}: build it first")
        self.path = Path(tempfile.mkdtemp(prefix="qw-e2e-"))
        self.program = self.path / program.name
        shutil.copy2(program, self.program)
        for fixture in fixtures:
            shutil.copy2(fixture, self.path / Path(fixture).name)

    def Files(self):
        """Every file left in the directory, by relative path, with its size."""
        return {str(p.relative_to(self.path)): p.stat().st_size
                for p in sorted(self.path.rglob("*")) if p.is_file()}

    def Remove(self):
        shutil.rmtree(self.path, ignore_errors=True)


class Program:
    """One run of the program in its own process group, so that it and whatever it starts
    can be ended together by its id."""

    def __init__(self, runDir, display, extraEnv=None):
        self.runDir = runDir
        self.display = display
        self.extraEnv = dict(extraEnv or {})  # on top of the display's environment
        self.logDir = Path(tempfile.mkdtemp(prefix="qw-e2e-log-"))
        self.process = None
        self.exitCode = None

    def _Command(self):
        raise NotImplementedError

    def _Environment(self):
        return dict(self.display.env, **self.extraEnv)

    def Start(self):
        with open(self.logDir / "output.txt", "wb") as log:
            self.process = subprocess.Popen(self._Command(), cwd=self.runDir.path,
                                            env=self._Environment(), stdin=subprocess.DEVNULL,
                                            stdout=log, stderr=subprocess.STDOUT,
                                            start_new_session=True)

    def Running(self):
        return self.process is not None and self.process.poll() is None

    def Wait(self, timeout):
        """The exit code, or a failure when the program is still running after `timeout`."""
        try:
            self.exitCode = self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"the program was still running {timeout} s later")
        return self.exitCode

    def Output(self):
        path = self.logDir / "output.txt"
        return path.read_text(errors="replace") if path.exists() else ""

    def Stop(self):
        """Ends the program's process group if it is still there; always safe to call."""
        if self.process is not None and self.process.poll() is None:
            try:
                os.killpg(self.process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.process.wait(timeout=10)

    def Close(self):
        self.Stop()
        shutil.rmtree(self.logDir, ignore_errors=True)


def StartReady(program, files, settingsName, caption, timeout=30):
    """Writes `files` (name to bytes) into the run directory, one of them the settings file
    `settingsName`, starts the program and returns its window once it is ready: the settings
    are written once more at the end of every start, after the hotkeys are taken."""
    for name, data in files.items():
        (program.runDir.path / name).write_bytes(data)
    settings = program.runDir.path / settingsName
    program.Start()
    window = program.display.WaitForWindow(caption, timeout, alive=program.Running)
    WaitFor("the settings written at start", lambda: settings.read_bytes() != files[settingsName],
            10, alive=program.Running)
    return window


class LinuxProgram(Program):
    def _Command(self):
        return [str(self.runDir.program)]

    def _Environment(self):
        env = super()._Environment()
        runtime = self.logDir / "xdg"
        runtime.mkdir(mode=0o700, exist_ok=True)
        env.update(QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=str(runtime))
        if "WAYLAND_DISPLAY" not in self.extraEnv:
            env.pop("WAYLAND_DISPLAY", None)  # the program would say it runs in a Wayland session
        return env


def _WineShell(script, *args, timeout, env=None, cwd=None):
    """Runs bash with tests/support/wine-env.sh sourced (prefix, code page 936)."""
    return Run(["bash", "-c", f'source "$0"; {script}', str(WINE_ENV), *map(str, args)],
               timeout, env=env, cwd=cwd)


class WineProgram(Program):
    """The Windows build under Wine, in the shared cached prefix with its virtual desktop."""

    @staticmethod
    def PreparePrefix():
        # A first run makes the prefix (~10 s); parallel preparers wait on its lock.
        _WineShell("qw_wine_prepare", timeout=120)
        # A wineserver still running in the prefix (another run's, on another display) would
        # take our program in, and its windows would open on that display.
        try:
            _WineShell("wineserver -w", timeout=45)
        except Failure:
            raise Failure("another run is still using the Wine prefix after 45 s")

    def _Environment(self):
        env = super()._Environment()
        # Wine's own errors (not its sound driver's, which has no card here) go to the output
        # that a failure report shows: a start that ends early then says why.
        env.setdefault("QW_WINEDEBUG", "err+all,err-alsa,fixme-all")
        return env

    def _Command(self):
        # qw_wine sets the code page; wine returns the Windows program's exit code.
        return ["bash", "-c", 'source "$0"; qw_wine "$1"', str(WINE_ENV), str(self.runDir.program)]

    def Close(self):
        super().Close()
        # The desktop and services of the prefix outlive the program; end them for the next
        # user of the prefix (the tests that share it hold the `wine` resource lock).
        try:
            _WineShell("wineserver -k; wineserver -w", timeout=30, env=self.display.env)
        except Failure:
            pass


def WineDesktop(display, window):
    """The X window of Wine's virtual desktop holding `window`: with the virtual desktop,
    Wine's top-level windows are X children of the desktop window (a child of the root),
    and their X windows cover the whole window, the frame Wine draws included."""
    root = display.Root()
    parent = display.Parent(window)
    while parent != root:
        window, parent = parent, display.Parent(parent)
    return window


class Checks:
    """Collects failed checks so that one run reports every fault it can see."""

    def __init__(self):
        self.failed = []

    def Expect(self, ok, message):
        if not ok:
            self.failed.append(message)
            print(f"FAIL: {message}", flush=True)


def LimitRunTime(seconds):
    """A hung program fails the run within `seconds`, however it hangs; CTest's own time-out
    (SIGTERM) ends the script cleanly, so its finally blocks still end the programs."""

    def OnAlarm(signum, frame):
        raise Failure(f"the run took more than {seconds} s")

    signal.signal(signal.SIGTERM, lambda *_: sys.exit("terminated"))
    signal.signal(signal.SIGALRM, OnAlarm)
    signal.alarm(seconds)


def ShootScreenAtFailure(display, path):
    """Saves the whole screen for a failed check; a failure to do so is not another one."""
    try:
        width, height = display.ScreenSize()
        display.Screenshot(path, Rect(0, 0, width, height))
        print(f"screen at the failure: {path}")
    except Failure:
        pass


def ProgramClass(build):
    return WineProgram if build == "windows" else LinuxProgram


def BuildArguments(doc, recorder=False, screenshots=False):
    """A parser for what every end-to-end script of one build takes (--build, --program, and
    when asked --recorder and --screenshot-dir); a script adds its own options to it."""
    parser = argparse.ArgumentParser(description=doc.splitlines()[0])
    parser.add_argument("--build", choices=["linux", "windows"], required=True)
    parser.add_argument("--program", required=True)
    if recorder:
        parser.add_argument("--recorder", required=True)
    if screenshots:
        parser.add_argument("--screenshot-dir", required=True)
    return parser


def ScreenshotDirectory(path):
    shots = Path(path)
    shots.mkdir(parents=True, exist_ok=True)
    return shots


def BuildDisplay(build):
    """The X display of a run, with Wine's prefix made ready first for the Windows build."""
    display = XDisplay()
    if build == "windows":
        WineProgram.PreparePrefix()
    return display


def PrintProgramOutput(program):
    if program.process is not None and program.process.poll() is not None:
        print(f"the program had ended with exit code {program.process.returncode}")
    output = program.Output()
    if output.strip():
        print("program output:\n" + output)


def ReportFailure(failure, program=None, display=None, screenshot=None):
    """A failed scenario: the failure, the screen at that moment, what the program printed."""
    print(f"FAIL: {failure}", flush=True)
    if display is not None and screenshot is not None:
        ShootScreenAtFailure(display, screenshot)
    if program is not None:
        PrintProgramOutput(program)
