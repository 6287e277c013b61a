#!/usr/bin/env python3
"""The Linux build on a Wayland desktop: in a headless sway, the program and a recorder window
run as XWayland clients, the recorder has the focus, and digits come from a virtual keyboard
on the seat with the whole "us" keymap (tests/wayland/virtual_keyboard.cpp), as from a
plugged-in keyboard. Main-row and keypad digits (Num Lock locked through the keyboard) must
type their slot's code exactly: every letter's press and release in order, nothing else but
the digit's own release, each hold inside the configured range. Some presses come right after
a second keyboard joins the seat, pressed on the old keyboard or on the new one.

Usage: xwayland_typing.py --program PATH --recorder PATH --virtual-keyboard PATH
"""

import argparse
import os
import random
import re
import signal
import sys
import time
from dataclasses import dataclass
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
# One code per slot, lengths 1 to 6, so that a code cut short or run into the next shows.
CODES = ["QWERTY", "A", "BC", "XYZ", "JKLM", "NOPQR", "SU", "VGW", "HID", "FTEC"]
LETTERS = set("abcdefghijklmnopqrstuvwxyz")
DEFAULT_HOLDS = (100, 300)  # what a first start shows
# Holds are seen as the recorder's arrival times. On a loaded two-core machine XWayland or the
# recorder may wait for a core between a press and its release: a single hold then comes out
# longer or shorter by up to a couple of hundred ms (bench/ measures the precision itself). A
# single hold must stay below the range's top plus GROSS_MS (a key left down is caught by the
# order check); the median of a phase, which such waits barely move, must lie in the range
# widened by MEDIAN_TOLERANCE_MS, so that holds from another range than the settings' fail.
GROSS_MS = 250
MEDIAN_TOLERANCE_MS = 5
BAND_MS = 40  # holds further out than this are reported, as what the machine's load did
ROUND_TIMEOUT = 10
# After a code's last release, for the program to leave its typing before the next digit.
GAP_S = 0.05
OVERALL_TIMEOUT = 170
MISSED_CODES_TO_STOP = 3  # a phase that lost this many codes is over


@dataclass(frozen=True)
class Phase:
    name: str
    keypad: bool
    holds: tuple  # (low, high) in ms; DEFAULT_HOLDS writes no hold option at all
    presses: int
    # Extra presses, each right after a second keyboard joined: on "old" or on "new".
    afterNewKeyboard: tuple = ()


PHASES = [
    Phase("main row, 1-5 ms holds", keypad=False, holds=(1, 5), presses=97,
          afterNewKeyboard=("old", "new", "old", "new")),
    Phase("keypad, 1-5 ms holds", keypad=True, holds=(1, 5), presses=97,
          afterNewKeyboard=("old", "new", "old", "new")),
    Phase("main row, default holds", keypad=False, holds=DEFAULT_HOLDS, presses=3),
    Phase("keypad, default holds", keypad=True, holds=DEFAULT_HOLDS, presses=3),
]


def Settings(phase):
    """No sounds and no pause; the holds of the phase (none written for the defaults)."""
    options = [("上次秘籍", "lib"), ("执行时发声", "假"), ("小键盘", "真" if phase.keypad else "假")]
    if phase.holds != DEFAULT_HOLDS:
        options += [("每个字母间歇", "0"), ("按下放开间歇", str(phase.holds[0])),
                    ("按下放开上限", str(phase.holds[1]))]
    return Ini("通用选项", *options)


@dataclass
class Round:
    digit: int
    via: str  # "only" (keyboard 0 alone on the seat), "old" or "new"
    start: int  # recorder events seen before the press
    keycode: int = 0  # the digit's X keycode
    note: str = ""  # what was seen when the code did not come


def CheckRound(events, code, keycode, holds):
    """What the recorder saw for one press: the code's letters as press/release pairs in
    order, at most the digit's own release besides, no hold beyond the top of `holds` (ms)
    plus GROSS_MS. Returns the holds seen."""
    shown = [str(e) for e in events]
    letters = [e for e in events if e.key in LETTERS]
    others = [e for e in events if e.key not in LETTERS]
    typed = "".join(e.key for e in letters if e.press).upper()
    if typed != code:
        raise Failure(f"typed {typed!r}, expected {code!r}: {shown}")
    pairs = list(zip(letters[0::2], letters[1::2]))
    if any(not p.press or r.press or p.key != r.key for p, r in pairs):
        raise Failure(f"letters not pressed and released one by one: {shown}")
    if any(e.press or e.code != keycode for e in others) or len(others) > 1:
        raise Failure(f"keys besides the code's and the digit's release: {shown}")
    seen = [(r.timeUs - p.timeUs) / 1000 for p, r in pairs]
    for hold in seen:
        if hold > holds[1] + GROSS_MS:
            raise Failure(f"a hold of {hold:.1f} ms, far beyond {holds[1]} ms: {shown}")
    return seen


def CheckHolds(phase, holds):
    """The median of the phase's holds inside the configured range; prints what was seen."""
    if not holds:
        return
    holds = sorted(holds)
    low, high = phase.holds
    median = holds[len(holds) // 2]
    outside = [h for h in holds if not low - BAND_MS <= h <= high + BAND_MS]
    print(f"{phase.name}: holds {holds[0]:.1f}..{holds[-1]:.1f} ms, median {median:.1f} ms, "
          f"{len(outside)} of {len(holds)} more than {BAND_MS} ms outside {low}..{high} ms",
          flush=True)
    if not low - MEDIAN_TOLERANCE_MS <= median <= high + MEDIAN_TOLERANCE_MS:
        raise Failure(f"{phase.name}: the median hold is {median:.1f} ms, outside "
                      f"{low}..{high} ms")


def WaitForCode(session, start, code):
    """Waits until the recorder has every letter of the code after event `start`; when they
    do not all come, returns where the X input focus is then, for the report."""
    deadline = time.monotonic() + ROUND_TIMEOUT
    while sum(1 for e in session.Events()[start:] if e.key in LETTERS) < 2 * len(code):
        if time.monotonic() >= deadline:
            try:
                focus = harness.Run(["xdotool", "getwindowfocus", "getwindowname"], 10,
                                    env=session.display.env).strip()
            except Failure as failure:
                focus = f"unknown ({failure})"
            return f" (the X input focus was on {focus!r})"
        time.sleep(0.005)
    return ""


def ActiveWindow(display):
    """The window sway's X window manager last activated (0 for none)."""
    text = display.Property(display.Root(), "_NET_ACTIVE_WINDOW")
    found = re.search(r"window id # (0x[0-9a-f]+)", text)
    return int(found.group(1), 16) if found else 0


def WaitUntilActive(display, window, what):
    """sway maps a window once XWayland has shown its first picture, which may come after
    the window is viewable on X: until then sway has not given it the focus, and will when it
    comes, taking it from any window mapped meanwhile."""
    harness.WaitFor(f"{what} activated by sway", lambda: ActiveWindow(display) == window, 20)


def DigitKey(phase, digit):
    return f"KP_{digit}" if phase.keypad else str(digit)


def PressRound(phase, keyboards, session, rng, digit, via):
    """One digit press, after a second keyboard joined when `via` says so."""
    added = None
    keyboard = 0
    if via != "only":
        added = keyboards.Add()
        if via == "new":
            keyboard = added
            if phase.keypad:
                keyboards.Command(f"lock numlock {added}")
    round_ = Round(digit, via, len(session.Events()))
    round_.keycode = keyboards.Press(DigitKey(phase, digit), rng.randint(2, 40), keyboard)
    round_.note = WaitForCode(session, round_.start, CODES[digit])
    time.sleep(GAP_S)
    if added is not None:
        keyboards.Command(f"remove {added}")
        time.sleep(GAP_S)  # the seat settles on its remaining keyboard
    return round_


def Schedule(phase):
    """(digit, via) for each press: every digit in turn, the presses after a new keyboard
    spread over the phase."""
    rounds = [(i % 10, "only") for i in range(phase.presses)]
    for n, via in enumerate(phase.afterNewKeyboard):
        at = (n + 1) * len(rounds) // (len(phase.afterNewKeyboard) + 1)
        rounds.insert(at, ((3 + 2 * n) % 10, via))
    return rounds


def RunPhase(phase, args, keyboards, rng, tally):
    display = harness.XDisplay()
    runDir = harness.RunDirectory(args.program)
    program = harness.LinuxProgram(runDir, display)
    session = recorder.Session("linux", args.recorder, args.recorder)
    try:
        library = Ini("列表", *((f"键{d}秘籍", CODES[d]) for d in range(10)))
        window = harness.StartReady(program, {"lib.秘籍": library, SETTINGS: Settings(phase)},
                                    SETTINGS, CAPTION)
        WaitUntilActive(display, window, "the program's window")
        keyboards.Command("lock numlock" if phase.keypad else "unlock numlock")
        session.Start()  # a new window: sway gives it the focus
        recorderWindow = int(re.search(r"^ready (\d+)", session.Text(), re.M).group(1))
        WaitUntilActive(display, recorderWindow, "the recorder")
        rounds = []
        for digit, via in Schedule(phase):
            rounds.append(PressRound(phase, keyboards, session, rng, digit, via))
            if sum(1 for r in rounds if r.note) >= MISSED_CODES_TO_STOP:
                shown = [str(e) for e in session.Events()[rounds[0].start:]][-20:]
                raise Failure(f"{phase.name}: codes missing after {len(rounds)} presses"
                              f"{rounds[-1].note}; the recorder's last events: {shown}")
        time.sleep(0.5)  # anything extra would have come by now
        events = session.Events()
        ends = [r.start for r in rounds[1:]] + [len(events)]
        holds = []
        for round_, end in zip(rounds, ends):
            kind = (phase.name if round_.via == "only"
                    else f"{phase.name}, after a new keyboard, pressed on the {round_.via} one")
            entry = tally.setdefault(kind, [0, 0])
            entry[1] += 1
            try:
                holds += CheckRound(events[round_.start:end], CODES[round_.digit],
                                    round_.keycode, phase.holds)
                entry[0] += 1
            except Failure as failure:
                print(f"FAIL: {kind}, digit {round_.digit}: {failure}{round_.note}", flush=True)
        if not program.Running():
            raise Failure(f"the program ended during {phase.name}")
        CheckHolds(phase, holds)
    except Failure:
        harness.PrintProgramOutput(program)
        raise
    finally:
        session.Close()
        program.Close()
        runDir.Remove()


def Main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--recorder", required=True)
    parser.add_argument("--virtual-keyboard", required=True)
    args = parser.parse_args()
    harness.LimitRunTime(OVERALL_TIMEOUT)
    rng = random.Random(20240613)
    sway = Sway()
    keyboards = VirtualKeyboards(args.virtual_keyboard, sway)
    tally = {}
    try:
        sway.Start()
        # Every X client of the run goes to XWayland, never to another display.
        os.environ["DISPLAY"] = sway.display
        os.environ.pop("WAYLAND_DISPLAY", None)
        os.environ.pop("XAUTHORITY", None)
        keyboards.Start()  # before any X window: the seat has its keyboard from the start
        for phase in PHASES:
            RunPhase(phase, args, keyboards, rng, tally)
    except Failure as failure:
        print(f"FAIL: {failure}", flush=True)
        print("sway's log:\n" + sway.Log()[-3000:], flush=True)
        return 1
    finally:
        signal.alarm(0)
        keyboards.Close()
        sway.Close()
    for kind, (exact, total) in tally.items():
        print(f"{kind}: {exact} of {total} exact", flush=True)
    if any(exact != total for exact, total in tally.values()):
        return 1
    print("every digit typed its code exactly under XWayland", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(Main())
