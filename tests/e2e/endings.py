#!/usr/bin/env python3
"""Ends a real build of the program from outside in the middle of a code, while a recorder
window (tests/recorder) has the keyboard focus, and checks what the recorder and the system
saw: the held key released, no further key, exit code 0, no key left down (in the X server;
under Wine also in Windows' keyboard state), the files as they were and no temporary file.

Linux: SIGTERM, SIGINT and SIGHUP during a 600 ms hold cut it short (the release is sent at
once); SIGKILL during a hold leaves the release to the key guardian.
Windows under Wine: WM_CLOSE posted during a hold and during a pause, the session ending
(WM_QUERYENDSESSION, WM_ENDSESSION) during a hold, and a kill -9 of the program's Wine process
during a hold, released by the guardian, another Wine process. A close posted during a hold
cuts it short (the key comes up at once); the session's end messages are sent, and a sent
message cannot be looked at without being handled: they wait for the end of the hold.

The player's own endings during a hold of the largest length ("99999999999" typed into both
hold boxes, which the program takes as its ceiling): Esc typed into the main window (both
builds) and, on Linux, a right click on the tray icon (trayer), whose question then shows. The
key comes up at once and the program answers.

Each run prints the delay from the request to the release as the recorder saw it.

Usage (on an X display, e.g. under tests/support/with-xvfb.sh):
  endings.py --build linux|windows --program PATH --recorder PATH [--messages PATH]
"""

import ctypes
import os
import signal
import sys
import time
from dataclasses import dataclass
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source tree free of __pycache__
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "recorder"))
import harness  # noqa: E402
import recorder  # noqa: E402
from harness import Failure  # noqa: E402
from library_editing import MainWindow, Ini  # noqa: E402
import tray  # noqa: E402

HOLD_MS = 600
LONGEST_HOLD = "99999999999"  # far beyond the ceiling: held as long as the program allows
PAUSE_MS = 1000
CODE = "ABCD"
INTO_HOLD_S = 0.15  # the request comes this long after the recorder saw the press
INTO_PAUSE_S = 0.2  # or this long after it saw the release
# What the mechanism guarantees, with room for a loaded two-core machine: a release sent at
# once (signals, the guardian) arrives well before the hold would have ended by itself.
AT_ONCE_LIMIT_MS = 250
# A window message waits for the end of the hold: the rest of it, and the same room.
AFTER_HOLD_LIMIT_MS = HOLD_MS - INTO_HOLD_S * 1000 + AT_ONCE_LIMIT_MS
EXIT_TIMEOUT = 15
GUARDIAN_ARGUMENT = "--key-guardian"  # the Windows guardian: the program started again
GUARDIAN_NAME = "qingwu-guardian"  # the Linux guardian: a fork of the program, named so
OVERALL_TIMEOUT = 280

ENABLE_BOX = (5 + 8, 450 + 10)
RELEASE_BOX = (435 + 20, 412 + 10)
CLEAR_ALL_BUTTON = (97 + 7, 376 + 7)  # "×": asks before it deletes every library
EMPTY_SPOT = (250, 395)  # between the controls: a click there leaves Esc to the window
PROMPT_CAPTION = "苏木："


@dataclass(frozen=True)
class Case:
    request: str  # SIGTERM, SIGINT, SIGHUP, SIGKILL, close, end-session, Esc, tray
    during: str  # hold, pause, or prompt (the delete-all question waiting for its answer);
    # "hold, ignored at the start": started with the signal ignored, as under nohup
    atOnce: bool  # whether the program (or the guardian) can release at once

    def __str__(self):
        return f"{self.request} during a {self.during}"


CASES = {
    "linux": [Case("SIGTERM", "hold", True), Case("SIGINT", "hold", True),
              Case("SIGHUP", "hold", True), Case("SIGKILL", "hold", True),
              Case("SIGTERM", "prompt", True), Case("Esc", "hold", True),
              Case("tray", "hold", True), Case("SIGHUP", "hold, ignored at the start", False)],
    "windows": [Case("close", "hold", True), Case("close", "pause", True), Case("Esc", "hold", True),
                Case("end-session", "hold", False), Case("SIGKILL", "hold", True),
                Case("end-session", "prompt", True)],
}


def RecorderNowUs(build):
    """Now on the clock of the recorder's time stamps: CLOCK_MONOTONIC on X; under Wine the
    performance counter, which Wine reads from CLOCK_MONOTONIC_RAW."""
    clock = time.CLOCK_MONOTONIC if build == "linux" else time.CLOCK_MONOTONIC_RAW
    return time.clock_gettime_ns(clock) // 1000


def XKeysDown():
    """The keycodes the X server holds down (XQueryKeymap), on a connection of our own."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XQueryKeymap.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        raise Failure("cannot open the X display to read its keymap")
    keymap = ctypes.create_string_buffer(32)
    x11.XQueryKeymap(display, keymap)
    x11.XCloseDisplay(display)
    return [i * 8 + bit for i, byte in enumerate(keymap.raw) for bit in range(8) if byte >> bit & 1]


def WaitForKeyUp(keycode):
    """When the X server let the key up: for a release that goes to the program's window, which
    the recorder does not see."""
    deadline = time.monotonic() + EXIT_TIMEOUT
    while time.monotonic() < deadline:
        if keycode not in XKeysDown():
            return RecorderNowUs("linux")
        time.sleep(0.002)
    raise Failure(f"keycode {keycode} is still down {EXIT_TIMEOUT} s later")


def Processes():
    """(pid, parent pid, command name, command line) of every process."""
    found = []
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            status = (entry / "status").read_text()
            cmdline = (entry / "cmdline").read_bytes().replace(b"\0", b" ").decode(errors="replace")
        except OSError:
            continue
        fields = dict(line.split(":\t", 1) for line in status.splitlines() if ":\t" in line)
        found.append((int(entry.name), int(fields.get("PPid", "0")), fields.get("Name", ""),
                      cmdline.strip()))
    return found


def Descendants(pid):
    processes = Processes()
    family, grew = {pid}, True
    while grew:
        grown = family | {p for p, parent, _, _ in processes if parent in family}
        grew, family = grown != family, grown
    return [p for p in processes if p[0] in family and p[0] != pid]


def GuardianRunning(runDir):
    """A guardian of this run directory's copy of the program: on Linux a fork of it, which
    keeps its command line; under Wine the program started by its Windows path again."""
    linux, windows = str(runDir.program), recorder.WindowsPath(runDir.program)
    return [p for p in Processes()
            if (p[2] == GUARDIAN_NAME and linux in p[3]) or
            (GUARDIAN_ARGUMENT in p[3] and windows in p[3])]


def ProgramProcess(build, program):
    """The process that runs the program's code: the program itself on Linux, the Wine
    process of qingwu.exe under the launcher's shell otherwise."""
    if build == "linux":
        return program.process.pid
    found = [p for p, _, name, cmd in Descendants(program.process.pid)
             if name.startswith("qingwu") and GUARDIAN_ARGUMENT not in cmd]
    if len(found) != 1:
        raise Failure(f"found {len(found)} Wine processes of the program")
    return found[0]


class Run:
    """One start of the program in the run directory, made ready to type a 600 ms hold."""

    def __init__(self, build, runDir, display, session, messages, hold=str(HOLD_MS)):
        self.build = build
        self.hold = hold
        self.runDir = runDir
        self.display = display
        self.session = session
        self.messages = messages
        for path in runDir.path.iterdir():
            if path != runDir.program:
                path.unlink()
        (runDir.path / "lib.秘籍").write_bytes(Ini("列表", ("键3秘籍", CODE)))
        (runDir.path / "青梧键匣.ini").write_bytes(Ini(
            "通用选项", ("上次秘籍", "lib"), ("小键盘", "假"), ("执行时发声", "假"),
            ("每个字母间歇", "2"), ("按下放开间歇", hold), ("起始值", str(PAUSE_MS))))
        self.program = harness.ProgramClass(build)(runDir, display)

    def Start(self):
        self.program.Start()
        self.window = window = MainWindow(self.program, self.build)
        harness.WaitFor("the key guardian", lambda: GuardianRunning(self.runDir), 15,
                        alive=self.program.Running)
        # The release box is not stored: it shows 300 after every start. Digits typed into
        # it would be hotkeys while they are registered.
        window.Click(*ENABLE_BOX)
        self.WaitForSetting("启用发生器=假")
        window.Click(*RELEASE_BOX)
        self.display.Key("End", "BackSpace", "BackSpace", "BackSpace", *self.hold)
        window.Click(*ENABLE_BOX)
        self.WaitForSetting("启用发生器=真")
        self.files = self.Files()

    def WaitForSetting(self, line):
        harness.WaitFor(f"the setting {line}",
                        lambda: line.encode("gbk") in (self.runDir.path / "青梧键匣.ini").read_bytes(),
                        10, alive=self.program.Running)

    def Files(self):
        return {p.name: p.read_bytes() for p in sorted(self.runDir.path.iterdir())
                if p != self.runDir.program}

    def FocusRecorder(self):
        window = self.display.WaitForWindow("qw-recorder", 10)
        area = self.display.Geometry(window)
        self.display.Click(area.x + area.width // 2, area.y + area.height // 2)
        if self.build == "linux":
            self.display.Focus(window)
        time.sleep(0.3)

    def WaitForLetter(self, start, press, what):
        name = KeyName(self.build, CODE[0])
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            for event in self.session.Events()[start:]:
                if event.key == name and event.press == press:
                    return event
            time.sleep(0.005)
        raise Failure(f"the recorder saw no {what} of {CODE[0]}")

    def Request(self, case):
        """Sends the request; returns when it was sent, on the recorder's clock."""
        if case.request == "Esc":
            # The player turns to the program: its window takes the keyboard (under Wine by a
            # click, which may end the hold itself), then Esc.
            if self.build == "linux":
                self.display.Focus(self.window.window)
                sentUs = RecorderNowUs(self.build)
            else:
                sentUs = RecorderNowUs(self.build)
                self.window.Click(*EMPTY_SPOT)
            self.display.Key("Escape")
            return sentUs
        if case.request == "tray":
            # The pointer goes there first: the request is the click.
            x, y = self.trayIcon
            self.display.MoveMouse(x, y)
            sentUs = RecorderNowUs(self.build)
            harness.Run(["xdotool", "click", "3"], 10, env=self.display.env)
            return sentUs
        sentUs = RecorderNowUs(self.build)
        if case.request.startswith("SIG"):
            os.kill(ProgramProcess(self.build, self.program), getattr(signal, case.request))
        else:
            output = harness.Run(["bash", "-c", 'source "$0"; qw_wine "$1" "$2"',
                                  str(harness.WINE_ENV), str(self.messages), case.request], 30,
                                 env=self.display.env)
            # A close is timed from its post, not from the helper's start under Wine.
            for line in str(output).splitlines():
                if line.startswith("close posted at "):
                    sentUs = int(line.split()[-1])
        return sentUs

    def Close(self):
        # Not WineProgram.Close: that would end the Wine server, and the recorder with it.
        harness.Program.Close(self.program)


def KeyName(build, letter):
    return letter.lower() if build == "linux" else str(ord(letter))


def WineKeysDown(display, messages):
    output = harness.Run(["bash", "-c", 'source "$0"; qw_wine "$1" keys-down',
                          str(harness.WINE_ENV), str(messages)], 30, env=display.env)
    line = [l for l in output.splitlines() if l.startswith("down:")]
    if not line:
        raise Failure(f"no key state from the helper: {output!r}")
    return line[0].split()[1:]


def CheckPrompt(case, run):
    """The program ends with a question open, answered as if closed: nothing is deleted."""
    run.window.Click(*CLEAR_ALL_BUTTON)
    run.display.WaitForWindow(PROMPT_CAPTION, 10, alive=run.program.Running)
    run.Request(case)
    code = run.program.Wait(EXIT_TIMEOUT)
    if code != 0:
        raise Failure(f"exit code {code}, expected 0")
    if run.display.FindWindows(PROMPT_CAPTION):
        raise Failure("the question is still on the screen")
    if run.Files() != run.files:
        raise Failure(f"the files changed: {sorted(run.files)} -> {sorted(run.Files())}")
    print(f"{case}: ended, the libraries kept", flush=True)


def CheckIgnored(case, run):
    """Started with the signal ignored (nohup): it changes nothing, the code is typed to its end."""
    run.FocusRecorder()
    start = len(run.session.Events())
    run.display.Key("3")
    run.WaitForLetter(start, True, "press")
    time.sleep(INTO_HOLD_S)
    run.Request(case)
    last = KeyName(run.build, CODE[-1])
    harness.WaitFor(f"the release of {CODE[-1]}",
                    lambda: any(e.key == last and not e.press for e in run.session.Events()[start:]),
                    15, alive=run.program.Running)
    expected = [KeyName(run.build, c) for c in CODE]
    letters = [e.key for e in run.session.Events()[start:] if not e.press and e.key in expected]
    if letters != expected:
        raise Failure(f"the recorder saw the releases {letters}, expected {expected}")
    if not run.program.Running():
        raise Failure("the program ended")
    run.Request(Case("SIGTERM", "hold", True))
    code = run.program.Wait(EXIT_TIMEOUT)
    if code != 0:
        raise Failure(f"exit code {code} after SIGTERM, expected 0")
    print(f"{case}: the code typed to its end, then SIGTERM ended it", flush=True)


def Check(build, case, runDir, display, session, messages):
    byPlayer = case.request in ("Esc", "tray")
    run = Run(build, runDir, display, session, messages, LONGEST_HOLD if byPlayer else str(HOLD_MS))
    trayer = tray.Trayer(display) if case.request == "tray" else None
    try:
        if trayer:
            panel = trayer.WaitForPanel()
        ignored = case.during.endswith("ignored at the start")
        if ignored:
            # Inherited by the program as from nohup.
            previous = signal.signal(getattr(signal, case.request), signal.SIG_IGN)
            try:
                run.Start()
            finally:
                signal.signal(getattr(signal, case.request), previous)
            return CheckIgnored(case, run)
        run.Start()
        if trayer:
            icons = harness.WaitFor("the icon docked in trayer",
                                    lambda: tray.DockedIcons(display, panel), 15,
                                    alive=run.program.Running)
            run.trayIcon = tray.Centre(display, icons[0])
        if case.during == "prompt":
            return CheckPrompt(case, run)
        run.FocusRecorder()
        start = len(session.Events())
        display.Key("3")
        press = run.WaitForLetter(start, True, "press")
        if case.during == "pause":
            run.WaitForLetter(start, False, "release")
            time.sleep(INTO_PAUSE_S)
        else:
            time.sleep(INTO_HOLD_S)
        sentUs = run.Request(case)
        # Esc needs the keyboard in the program's window, where the release then goes too.
        keyUpUs = WaitForKeyUp(press.code) if case.request == "Esc" and build == "linux" else None
        if case.request == "tray":
            # The program answers: its question shows; a signal then ends it.
            display.WaitForWindow(PROMPT_CAPTION, 5, alive=run.program.Running)
            run.Request(Case("SIGTERM", "prompt", True))
        code = run.program.Wait(EXIT_TIMEOUT)
        harness.WaitFor("the key guardian to end with the program",
                        lambda: not GuardianRunning(runDir), 10)
        time.sleep(0.3)  # anything still on its way to the recorder arrives
        events = session.Events()[start:]

        letters = [e for e in events if e.key in {KeyName(build, c) for c in CODE}]
        seen = [str(e) for e in letters]
        expected = [(press.key, True)] + ([] if keyUpUs else [(press.key, False)])
        if [(e.key, e.press) for e in letters if not keyUpUs or e.press] != expected:
            raise Failure(f"the recorder saw {seen}, expected {CODE[0]} down and up only")
        releaseUs = keyUpUs or letters[1].timeUs
        if case.during == "hold":
            delayMs = (releaseUs - sentUs) / 1000
            holdMs = (releaseUs - press.timeUs) / 1000
            print(f"{case}: released {delayMs:.1f} ms after the request (held {holdMs:.1f} ms)",
                  flush=True)
            limit = AT_ONCE_LIMIT_MS if case.atOnce else AFTER_HOLD_LIMIT_MS
            if not 0 <= delayMs <= limit:
                raise Failure(f"the release came {delayMs:.1f} ms after the request, "
                              f"expected within {limit:.0f} ms")
        else:
            print(f"{case}: no key after the request", flush=True)

        expectedCode = -signal.SIGKILL if case.request == "SIGKILL" and build == "linux" else 0
        if case.request != "SIGKILL" or build == "linux":
            if code != expectedCode:
                raise Failure(f"exit code {code}, expected {expectedCode}")
        down = XKeysDown()
        if down:
            raise Failure(f"the X server holds keycodes {down} down")
        if build == "windows":
            held = WineKeysDown(display, messages)
            if held:
                raise Failure(f"Windows' keyboard state holds virtual keys {held} down")
        files = run.Files()
        if files != run.files:
            raise Failure(f"the files changed: {sorted(run.files)} -> {sorted(files)}")
    except Failure:
        harness.PrintProgramOutput(run.program)
        raise
    finally:
        run.Close()
        if trayer:
            trayer.Stop()


def Main():
    parser = harness.BuildArguments(__doc__, recorder=True)
    parser.add_argument("--messages", help="win32_window_messages.exe (Windows build)")
    args = parser.parse_args()
    harness.LimitRunTime(OVERALL_TIMEOUT)
    if args.build == "windows" and not (args.messages and Path(args.messages).is_file()):
        print(f"FAIL: missing helper {args.messages}: build the windows preset", flush=True)
        return 1

    display = harness.XDisplay()
    runDir = harness.RunDirectory(args.program)
    # The recorder runs no sender here; the program's own typing is what it records.
    session = recorder.Session(args.build, args.recorder, args.recorder)
    failed = []
    try:
        session.Start()  # under Wine it starts the server that the programs then join
        for case in CASES[args.build]:
            try:
                Check(args.build, case, runDir, display, session, args.messages)
            except Failure as failure:
                failed.append(f"{case}: {failure}")
                print(f"FAIL: {case}: {failure}", flush=True)
    except Failure as failure:
        failed.append(str(failure))
        print(f"FAIL: {failure}", flush=True)
    finally:
        signal.alarm(0)
        session.Close()
        runDir.Remove()
    if failed:
        return 1
    print("ending checks passed", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(Main())
