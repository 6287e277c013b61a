"""Starts a recorder window of either build on the X display of DISPLAY, runs the key
sender program against it, and reads back the key events the recorder saw, with the times
at which they reached it.

Used by the key sender tests (tests/keys) and the key timing benchmark (bench)."""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source tree free of __pycache__
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "e2e"))
import harness  # noqa: E402
from harness import Failure  # noqa: E402

READY_TIMEOUT = 30  # a cold Wine start with a fresh wineserver takes a few seconds
SETTLE_TIMEOUT = 10  # for the last events to arrive once the sender is done


@dataclass(frozen=True)
class KeyEvent:
    press: bool
    key: str  # X: the keysym name; Windows: the virtual-key code in decimal
    code: int  # X: the keycode; Windows: the scan code with 0x100 for extended keys
    timeUs: int
    serverMs: int = -1  # X: the server's time of the event; -1 where the recorder has none

    def __str__(self):
        return f"{'press' if self.press else 'release'} {self.key} ({self.code:#x})"


_x11Line = re.compile(r"^(press|release) (\S+) (\d+) (\d+)(?: (\d+))?$")
_win32Line = re.compile(r"^(press|release) vk=(\d+) scan=0x([0-9A-Fa-f]+) (\d+)$")


def ParseEvents(text):
    events = []
    for line in text.splitlines():
        m = _x11Line.match(line)
        if m:
            events.append(KeyEvent(m.group(1) == "press", m.group(2), int(m.group(3)),
                                   int(m.group(4)), int(m.group(5) or -1)))
            continue
        m = _win32Line.match(line)
        if m:
            events.append(KeyEvent(m.group(1) == "press", m.group(2), int(m.group(3), 16),
                                   int(m.group(4))))
    return events


def WindowsPath(path):
    """The Wine name of a Unix path (Wine's drive Z: is the Unix root)."""
    return "Z:" + str(path).replace("/", "\\")


class Session:
    """One recorder window and the runs of the sender against it, for one build."""

    def __init__(self, build, recorder, sender):
        for program in (recorder, sender):
            if not Path(program).is_file():
                raise Failure(f"missing program {program}: build it first")
        self.build = build
        self.recorder = Path(recorder)
        self.sender = Path(sender)
        self.display = harness.XDisplay()
        self.workDir = Path(tempfile.mkdtemp(prefix="qw-keys-"))
        self.log = self.workDir / "recorder.txt"
        self.process = None

    def _Environment(self):
        env = dict(self.display.env)
        runtime = self.workDir / "xdg"
        runtime.mkdir(mode=0o700, exist_ok=True)
        env.update(QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=str(runtime))
        return env

    def _Wine(self, *args):
        return ["bash", "-c", 'source "$0"; qw_wine "$@"', str(harness.WINE_ENV), *map(str, args)]

    def Start(self):
        """Opens the recorder window and waits until it has the keyboard focus."""
        if self.build == "windows":
            harness.WineProgram.PreparePrefix()
            command = self._Wine(self.recorder, WindowsPath(self.log))
            output = subprocess.DEVNULL
        else:
            command = [str(self.recorder)]
            output = open(self.log, "wb")
        try:
            self.process = subprocess.Popen(command, env=self._Environment(),
                                            stdin=subprocess.DEVNULL, stdout=output,
                                            stderr=subprocess.DEVNULL, start_new_session=True)
        finally:
            if output is not subprocess.DEVNULL:
                output.close()
        harness.WaitFor("recorder window with the keyboard focus",
                        lambda: "ready" in self.Text(), READY_TIMEOUT,
                        alive=lambda: self.process.poll() is None)

    def Text(self):
        return self.log.read_text(errors="replace") if self.log.exists() else ""

    def Events(self):
        return ParseEvents(self.Text())

    def Send(self, keys, hold, pause, repeat=1, timeout=120):
        """Runs the sender to its end; returns how many events the recorder had seen
        before, for EventsSince."""
        before = len(self.Events())
        args = ["--hold", hold, "--pause", pause, "--repeat", repeat, *keys]
        if self.build == "windows":
            command = self._Wine(self.sender, *args)
        else:
            command = [str(self.sender), *map(str, args)]
        output = harness.Run(command, timeout, env=self._Environment())
        if f"sent {len(keys) * repeat}" not in output:
            raise Failure(f"the sender did not finish: {output.strip()!r}")
        return before

    def OpenSender(self, keys, hold, pause, repeat):
        """Starts the sender with its rounds paced by the caller (--wait-between-rounds): it
        prints "round <n> done" and waits for a line on its input before the next round."""
        args = ["--hold", hold, "--pause", pause, "--repeat", repeat, "--wait-between-rounds",
                *keys]
        if self.build == "windows":
            command = self._Wine(self.sender, *args)
        else:
            command = [str(self.sender), *map(str, args)]
        return subprocess.Popen(command, env=self._Environment(), stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                                start_new_session=True)

    def EventsSince(self, start, count):
        """The events after the first `start`, once `count` have arrived or the time is up."""
        deadline = time.monotonic() + SETTLE_TIMEOUT
        while True:
            events = self.Events()[start:]
            if len(events) >= count or time.monotonic() >= deadline:
                return events
            time.sleep(0.1)

    def TakeFocus(self):
        """Gives the recorder window the keyboard focus again, with a click into it."""
        window = self.display.WaitForWindow("qw-recorder", 10)
        area = self.display.Geometry(window)
        self.display.Click(area.x + area.width // 2, area.y + area.height // 2)
        if self.build == "linux":
            self.display.Focus(window)  # bare Xvfb has no window manager to do it
        time.sleep(0.3)

    def FocusLost(self):
        return "focus out" in self.Text()

    def Close(self):
        if self.process is not None and self.process.poll() is None:
            try:
                os.killpg(self.process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.process.wait(timeout=10)
        if self.build == "windows":
            try:
                harness.Run(["bash", "-c", 'source "$0"; wineserver -k; wineserver -w',
                             str(harness.WINE_ENV)], 30, env=self.display.env)
            except Failure:
                pass
        shutil.rmtree(self.workDir, ignore_errors=True)


def RunWithRecorder(args, scenario, passed, screenshot=None):
    """Runs `scenario(program, session)` once: the program of args.build from a fresh folder,
    a recorder window that records the program's own typing (it runs no sender). Prints the
    failure, or `passed`; returns the exit status of the script."""
    display = harness.BuildDisplay(args.build)
    runDir = harness.RunDirectory(args.program)
    program = harness.ProgramClass(args.build)(runDir, display)
    session = Session(args.build, args.recorder, args.recorder)
    try:
        scenario(program, session)
    except Failure as failure:
        harness.ReportFailure(failure, program, display, screenshot)
        return 1
    finally:
        signal.alarm(0)
        session.Close()
        program.Close()
        runDir.Remove()
    print(passed, flush=True)
    return 0
