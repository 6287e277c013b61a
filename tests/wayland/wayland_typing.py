#!/usr/bin/env python3
"""The Linux build in a Wayland session (WAYLAND_DISPLAY and XWayland's DISPLAY both set) of a
headless sway, which offers virtual keyboards: the program types through a virtual keyboard
of its own, whose keys reach native Wayland windows as well as XWayland ones.

The digit is pressed on the tests' virtual keyboard (tests/wayland/virtual_keyboard.cpp)
while an X window under XWayland has the focus, where the program's X hotkeys see it. The
program types with a fixed pause after each letter; during the first pause the focus moves to
a native Wayland recorder (tests/wayland/wayland_recorder.cpp), which must then receive the
rest of the code exactly: every press and release in order, nothing else, the holds and pauses
those of the settings. Then:
- with the player's Caps Lock on, the native window sees the letters upper case;
- `qingwu --press 1` with the native recorder focused types the whole code there; Caps Lock
  locked after it and a digit pressed in the X window, the code arrives there exactly;
- with sway's keymap German (the keyboard on the seat German too), "YZA" arrives as Y, Z, A;
- the program killed (SIGKILL) in the middle of a hold leaves no key down at the recorder;
- an XWayland recorder with the focus gets the whole code through the virtual keyboard, also
  with holds longer than the repeat delay;
- the same without WAYLAND_DISPLAY types through XTEST: its holds and pauses are printed
  beside the virtual keyboard's;
- in the Wayland session a box at start says where the digits and keys reach; without
  WAYLAND_DISPLAY none opens.

Usage: wayland_typing.py --program PATH --x11-recorder PATH --wayland-recorder PATH
                         --virtual-keyboard PATH
"""

import argparse
import json
import os
import re
import signal
import statistics
import subprocess
import sys
import threading
import time
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source tree free of __pycache__
TESTS = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(TESTS / "e2e"))
sys.path.insert(0, str(TESTS / "recorder"))
import harness  # noqa: E402
import recorder  # noqa: E402
from harness import Failure  # noqa: E402
from library_editing import CAPTION, Ini  # noqa: E402
from sway_session import Sway, VirtualKeyboards  # noqa: E402

SETTINGS = "青梧键匣.ini"
CODES = {1: "QWERT", 2: "XJKLM", 3: "PYZAB", 4: "HUGOS"}
GERMAN_CODE = "QYZA"  # Q is typed into the X window, "YZA" reaches the recorder
LETTERS = set("abcdefghijklmnopqrstuvwxyz")
HOLDS = (20, 60)  # ms
PAUSE_MS = 400  # after each letter; the focus moves during the first one
# Holds longer than sway's repeat delay (600 ms); the program is killed this long into one.
LONG_HOLD_MS = 800
KILL_AFTER_MS = 150
# Holds and pauses are seen at the recorder: on a loaded two-core machine sway or the recorder
# may wait for a core. Single values must stay within GROSS_MS of the range, the median within
# MEDIAN_TOLERANCE_MS.
GROSS_MS = 250
MEDIAN_TOLERANCE_MS = 5
CODE_TIMEOUT = 15
OVERALL_TIMEOUT = 170
NATIVE_TITLE = "qw-native-recorder"
X_TITLE = "qw-recorder"  # tests/recorder/x11_recorder.cpp
BOX_CAPTION = "苏木："  # the program's message boxes


def Settings(holds, pauseMs):
    """Keypad digits, no sounds, a fixed pause (mode 2) after each letter."""
    return Ini("通用选项", ("上次秘籍", "lib"), ("执行时发声", "假"), ("小键盘", "真"),
               ("每个字母间歇", "2"), ("起始值", str(pauseMs)),
               ("按下放开间歇", str(holds[0])), ("按下放开上限", str(holds[1])))


class NativeRecorder:
    """The native Wayland recorder, its lines gathered as they come."""

    def __init__(self, program, sway):
        self.lines = []
        self.process = subprocess.Popen([str(program), NATIVE_TITLE],
                                        env=sway.WaylandEnvironment(), stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                        text=True, start_new_session=True)
        self.reader = threading.Thread(target=self._Read, daemon=True)
        self.reader.start()
        harness.WaitFor("the native recorder shown", lambda: "ready" in self.lines, 20,
                        alive=lambda: self.process.poll() is None)

    def _Read(self):
        for line in self.process.stdout:
            self.lines.append(line.strip())

    def Events(self):
        return recorder.ParseEvents("\n".join(self.lines))

    def Close(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait(timeout=10)


def ActiveWindow(display):
    text = display.Property(display.Root(), "_NET_ACTIVE_WINDOW")
    found = re.search(r"window id # (0x[0-9a-f]+)", text)
    return int(found.group(1), 16) if found else 0


def Focused(sway):
    """The title of the window sway has given the focus."""
    def Find(node):
        if node.get("focused"):
            return node.get("name") or ""
        for child in node.get("nodes", []) + node.get("floating_nodes", []):
            found = Find(child)
            if found is not None:
                return found
        return None
    return Find(json.loads(sway.Command("-t", "get_tree"))) or ""


def XFocused():
    """The title of the window XWayland has given the focus ("" for none)."""
    try:
        return harness.Run(["xdotool", "getwindowfocus", "getwindowname"], 10).strip()
    except Failure:
        return ""


def FocusOn(sway, title):
    sway.Command(f'[title="{title}"] focus')
    harness.WaitFor(f"the focus on {title}", lambda: Focused(sway) == title, 10, interval=0.02)
    # sway hands an X window the focus on an X connection of its own. XWayland, busy loading
    # the keymap of a keyboard that has just taken the seat, can handle keys sent meanwhile
    # before that focus, with no X window focused: they reach nobody. A player sees the window
    # focused before pressing a digit in it.
    if title == X_TITLE:
        harness.WaitFor(f"XWayland's focus on {title}", lambda: XFocused() == title, 10,
                        interval=0.02)


def VirtualKeyboardsOnSeat(sway):
    inputs = json.loads(sway.Command("-t", "get_inputs"))
    return sum(1 for device in inputs if device.get("type") == "keyboard")


def Letters(events):
    """The letter keys among the events: lower case, or upper case where Caps Lock is on."""
    return [e for e in events if e.key.lower() in LETTERS]


def WaitForLetters(source, start, count, what):
    harness.WaitFor(what, lambda: len(Letters(source()[start:])) >= count, CODE_TIMEOUT,
                    interval=0.005)


def CheckExact(events, code, what):
    """The code's letters as press/release pairs in order and nothing else; returns the
    holds and the pauses between them (ms, at the recorder)."""
    shown = [str(e) for e in events]
    typed = "".join(e.key for e in events if e.press).upper()
    pairs = list(zip(events[0::2], events[1::2]))
    if (typed != code or len(events) != 2 * len(code)
            or any(not p.press or r.press or p.key != r.key for p, r in pairs)):
        raise Failure(f"{what}: expected {code!r} pressed and released key by key: {shown}")
    holds = [(r.timeUs - p.timeUs) / 1000 for p, r in pairs]
    pauses = [(n.timeUs - r.timeUs) / 1000 for (_, r), (n, _) in zip(pairs, pairs[1:])]
    return holds, pauses


def CheckTimes(what, values, low, high, tolerance=MEDIAN_TOLERANCE_MS):
    """Single values within GROSS_MS of low..high, the median within `tolerance` ms; prints
    mean / worst error."""
    if not values:
        return
    errors = [max(low - v, v - high, 0) for v in values]
    worst = max(values, key=lambda v: max(low - v, v - high, 0))
    median = statistics.median(values)
    print(f"{what}: {len(values)} values {min(values):.1f}..{max(values):.1f} ms "
          f"(range {low}..{high}), error mean {statistics.mean(errors):.2f} ms, "
          f"worst {worst:.1f} ms", flush=True)
    if any(e > GROSS_MS for e in errors):
        raise Failure(f"{what}: {worst:.1f} ms, far outside {low}..{high} ms")
    if not low - tolerance <= median <= high + tolerance:
        raise Failure(f"{what}: the median is {median:.1f} ms, outside {low}..{high} ms")


class Run:
    """One sway, its keyboard, the X window the digits are pressed in, and the program."""

    def __init__(self, args, layout="us", waylandSession=True, holds=HOLDS, pauseMs=PAUSE_MS):
        config = f"input * xkb_layout {layout}\n" if layout != "us" else ""
        self.args = args
        self.sway = Sway(config)
        self.keyboards = VirtualKeyboards(args.virtual_keyboard, self.sway, layout)
        self.waylandSession = waylandSession
        self.holds = holds
        self.pauseMs = pauseMs
        self.program = self.runDir = self.xRecorder = self.native = None

    def __enter__(self):
        try:
            self._Start()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def _Start(self):
        self.sway.Start()
        os.environ["DISPLAY"] = self.sway.display
        os.environ.pop("WAYLAND_DISPLAY", None)
        os.environ.pop("XAUTHORITY", None)
        self.keyboards.Start()
        self.keyboards.Command("lock numlock")
        self.display = harness.XDisplay()
        self.runDir = harness.RunDirectory(self.args.program)
        extra = {"WAYLAND_DISPLAY": self.sway.WaylandSocket()} if self.waylandSession else {}
        self.program = harness.LinuxProgram(self.runDir, self.display, extra)
        library = Ini("列表", *((f"键{d}秘籍", CODES.get(d, GERMAN_CODE)) for d in range(10)))
        window = harness.StartReady(self.program, {"lib.秘籍": library,
                                                   SETTINGS: Settings(self.holds, self.pauseMs)},
                                    SETTINGS, CAPTION)
        self.CloseStartNotice()
        harness.WaitFor("the program's window activated",
                        lambda: ActiveWindow(self.display) == window, 20)
        self.xRecorder = recorder.Session("linux", self.args.x11_recorder,
                                          self.args.x11_recorder)
        self.xRecorder.Start()
        FocusOn(self.sway, X_TITLE)
        self.native = NativeRecorder(self.args.wayland_recorder, self.sway)
        FocusOn(self.sway, X_TITLE)

    def CloseStartNotice(self):
        """In a Wayland session the program says at start, in one box, that its digits are
        seen in X windows only and how its keys go; outside one it says nothing."""
        if not self.waylandSession:
            time.sleep(1.0)  # a box would be open by now
            if self.display.FindWindows(BOX_CAPTION):
                raise Failure("a box opened at start outside a Wayland session")
            return
        self.display.WaitForWindow(BOX_CAPTION, 20, alive=self.program.Running)

        def BoxFocused():
            try:  # sway may know of the X window a moment after X does
                self.sway.Command(f'[title="{BOX_CAPTION}"] focus')
            except Failure:
                return False
            return Focused(self.sway) == BOX_CAPTION

        harness.WaitFor("the start box focused", BoxFocused, 10, interval=0.1)
        self.keyboards.Press("Return", 20)
        harness.WaitFor("the start box closed", lambda: not self.display.FindWindows(BOX_CAPTION),
                        10)
        print("Wayland session: the start box was shown", flush=True)

    def __exit__(self, *exc):
        for part in (self.native, self.xRecorder, self.program):
            if part is not None:
                try:
                    part.Close()
                except (Failure, OSError, subprocess.SubprocessError):
                    pass
        if self.runDir is not None:
            self.runDir.Remove()
        self.keyboards.Close()
        self.sway.Close()
        return False

    def Settle(self):
        """Waits out the pause after the code's last letter, which still belongs to the code
        (a digit pressed meanwhile is refused); anything extra would have come by then."""
        time.sleep(self.pauseMs / 1000 + 0.3)

    def Press(self, digit):
        self.keyboards.Press(f"KP_{digit}", 20)

    def TypeIntoNative(self, digit, code):
        """The digit pressed in the X window; once the first letter is there, the focus goes
        to the native recorder. Returns the native recorder's events of the code."""
        FocusOn(self.sway, X_TITLE)
        xStart = len(self.xRecorder.Events())
        start = len(self.native.Events())
        self.Press(digit)
        WaitForLetters(self.xRecorder.Events, xStart, 2, "the first letter in the X window")
        FocusOn(self.sway, NATIVE_TITLE)
        WaitForLetters(self.native.Events, start, 2 * (len(code) - 1),
                       f"{code[1:]!r} at the native recorder")
        self.Settle()
        first = Letters(self.xRecorder.Events()[xStart:])
        if "".join(e.key for e in first if e.press).upper() != code[0]:
            raise Failure(f"the X window got {[str(e) for e in first]}, not {code[0]!r}")
        return self.native.Events()[start:]

    def TypeIntoX(self, digit):
        FocusOn(self.sway, X_TITLE)
        start = len(self.xRecorder.Events())
        self.Press(digit)
        code = CODES.get(digit, GERMAN_CODE)
        WaitForLetters(self.xRecorder.Events, start, 2 * len(code), f"{code!r} in the X window")
        self.Settle()
        # The digit's own release may come after the grab ended: it is not the code's.
        return [e for e in self.xRecorder.Events()[start:]
                if not (e.key.startswith("KP_") and not e.press)]

    def PrintState(self):
        """What the program, the recorders and sway show, for the report of a failure."""
        if self.program is not None:
            harness.PrintProgramOutput(self.program)
        if self.xRecorder is not None:
            print("the X recorder's last lines:", self.xRecorder.Text().splitlines()[-12:])
        if self.native is not None:
            print("the native recorder's last lines:", self.native.lines[-12:])
        print("sway's log:\n" + self.sway.Log()[-2000:], flush=True)


def NativeTyping(run):
    """The code after its first letter at the native recorder."""
    keyboards = VirtualKeyboardsOnSeat(run.sway)
    if keyboards != 2:
        raise Failure(f"{keyboards} keyboards on the seat, expected the tests' and "
                      "the program's virtual keyboards")
    holds, pauses = [], []
    for digit, code in CODES.items():
        events = run.TypeIntoNative(digit, code)
        h, p = CheckExact(events, code[1:], f"digit {digit}")
        holds += h
        pauses += p
    print(f"native: {len(CODES)} of {len(CODES)} codes exact", flush=True)
    CheckTimes("virtual keyboard, native window, holds", holds, *HOLDS)
    CheckTimes("virtual keyboard, native window, pauses", pauses, PAUSE_MS, PAUSE_MS)


def GermanKeymap(run):
    events = run.TypeIntoNative(0, GERMAN_CODE)
    CheckExact(events, GERMAN_CODE[1:], "German keymap")
    print(f"German keymap: {GERMAN_CODE[1:]!r} arrived as "
          f"{[str(e) for e in events if e.press]}", flush=True)


def PressCommand(run):
    """With the native recorder focused, `qingwu --press 1` (what a compositor's key binding
    runs) types the whole code there."""
    FocusOn(run.sway, NATIVE_TITLE)
    start = len(run.native.Events())
    harness.Run([str(run.runDir.program), "--press", "1"], 10, env=run.program._Environment(),
                cwd=run.runDir.path)
    WaitForLetters(run.native.Events, start, 2 * len(CODES[1]), f"{CODES[1]!r} by --press")
    run.Settle()
    holds, _ = CheckExact(run.native.Events()[start:], CODES[1], "--press 1")
    # The first letter switched the seat to the program's keyboard.
    CheckTimes("virtual keyboard, native window, --press holds", holds, *HOLDS)


def CapsLock(run):
    """With the player's Caps Lock on, the native window sees it on while the program types."""
    run.keyboards.Command("lock capslock")
    try:
        events = run.TypeIntoNative(1, CODES[1])
    finally:
        run.keyboards.Command("unlock capslock")
    CheckExact(events, CODES[1][1:], "Caps Lock on")
    typed = "".join(e.key for e in events if e.press)
    if typed != CODES[1][1:]:
        raise Failure(f"with Caps Lock on, the native window saw {typed!r}")


def CapsLockAfterPress(run):
    """After `qingwu --press 1` typed into the native window (the program's keyboard the
    seat's last), the player locks Caps Lock there and presses a digit in the X window: the
    whole code arrives there."""
    run.keyboards.Command("lock capslock")
    try:
        events = run.TypeIntoX(2)
    finally:
        run.keyboards.Command("unlock capslock")
    CheckExact(events, CODES[2], "--press, Caps Lock, then a digit in the X window")


def KillDuringHold(run):
    """The program killed during a hold at the native recorder (the run's last scenario)."""
    holdMs = run.holds[0]
    FocusOn(run.sway, X_TITLE)
    xStart = len(run.xRecorder.Events())
    run.Press(3)
    WaitForLetters(run.xRecorder.Events, xStart, 2, "the first letter in the X window")
    FocusOn(run.sway, NATIVE_TITLE)
    start = len(run.native.Events())
    harness.WaitFor("the second letter down at the native recorder",
                    lambda: any(e.press for e in run.native.Events()[start:]),
                    CODE_TIMEOUT, interval=0.005)
    time.sleep(KILL_AFTER_MS / 1000)
    if XAutoRepeat(run) != "off":
        raise Failure("the X server's auto-repeat is on during a hold")
    os.killpg(run.program.process.pid, signal.SIGKILL)
    run.program.process.wait(timeout=10)
    # What a player needs: the key comes up at once, not at the end of its hold.
    time.sleep(holdMs / 1000)
    events = run.native.Events()[start:]
    shown = [str(e) for e in events]
    if len(events) != 2 or not events[0].press or events[1].press:
        raise Failure(f"expected the held letter's press and its release: {shown}")
    heldMs = (events[1].timeUs - events[0].timeUs) / 1000
    # The key guardian puts back the repeat the hold had switched off.
    harness.WaitFor("the X server's auto-repeat back on", lambda: XAutoRepeat(run) == "on",
                    5)
    print(f"SIGKILL {KILL_AFTER_MS} ms into a {holdMs} ms hold: the key came up "
          f"{heldMs:.0f} ms after its press", flush=True)
    if heldMs > holdMs - 100:
        raise Failure(f"the key came up {heldMs:.0f} ms after its press, at the end of "
                      "its hold, not at the kill")


def XAutoRepeat(run):
    found = re.search(r"auto repeat:\s+(\w+)", harness.Run(["xset", "q"], 10,
                                                             env=run.display.env))
    return found.group(1) if found else "unknown"


def LongHolds(run):
    """Holds longer than the repeat delay (sway's 600 ms): each letter still arrives once at
    an XWayland window, though the X server repeats a held key by itself."""
    holds, _ = CheckExact(run.TypeIntoX(0), GERMAN_CODE, "long holds")
    CheckTimes("virtual keyboard, XWayland window, long holds", holds, *run.holds)


def XwaylandTyping(run):
    """The whole code at the XWayland recorder."""
    waylandSession = run.waylandSession
    sender = "virtual keyboard" if waylandSession else "XTEST"
    keyboards = VirtualKeyboardsOnSeat(run.sway)
    expected = 2 if waylandSession else 1
    if keyboards != expected:
        raise Failure(f"{keyboards} keyboards on the seat, expected {expected}")
    holds, pauses, firsts = [], [], []
    for digit, code in CODES.items():
        h, p = CheckExact(run.TypeIntoX(digit), code, f"digit {digit}")
        holds += h
        pauses += p
        firsts.append(h[0])
    print(f"XWayland, {sender}: {len(CODES)} of {len(CODES)} codes exact", flush=True)
    CheckTimes(f"{sender}, XWayland window, holds", holds, *HOLDS)
    # Each code's first letter comes right after the digit, from another keyboard:
    # XWayland loads the keymap of the program's then, and must not cut that hold short.
    CheckTimes(f"{sender}, XWayland window, first letters' holds", firsts, *HOLDS)
    CheckTimes(f"{sender}, XWayland window, pauses", pauses, PAUSE_MS, PAUSE_MS)


def Main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--x11-recorder", required=True)
    parser.add_argument("--wayland-recorder", required=True)
    parser.add_argument("--virtual-keyboard", required=True)
    parser.add_argument("--only", help="make this run alone: us, german, long or xtest")
    args = parser.parse_args()
    harness.LimitRunTime(OVERALL_TIMEOUT)
    # Each run is one sway and one start of the program, with its scenarios in turn.
    runs = {
        "us": (dict(), [NativeTyping, XwaylandTyping, CapsLock, PressCommand,
                        CapsLockAfterPress]),
        "german": (dict(layout="de"), [GermanKeymap]),
        "long": (dict(holds=(LONG_HOLD_MS, LONG_HOLD_MS)), [LongHolds, KillDuringHold]),
        "xtest": (dict(waylandSession=False), [XwaylandTyping]),
    }
    failed = []
    for name, (options, scenarios) in runs.items():
        if args.only and name != args.only:
            continue
        try:
            with Run(args, **options) as run:
                for scenario in scenarios:
                    try:
                        scenario(run)
                    except Failure as failure:
                        run.PrintState()
                        raise Failure(f"{scenario.__name__}: {failure}")
        except Failure as failure:
            print(f"FAIL: {name}: {failure}", flush=True)
            failed.append(name)
    signal.alarm(0)
    if failed:
        print(f"failed: {', '.join(failed)}", flush=True)
        return 1
    print("every code arrived exactly through the virtual keyboard", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(Main())
