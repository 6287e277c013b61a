#!/usr/bin/env python3
"""The Linux build on a GNOME desktop (headless mutter with XWayland), whose compositor lends
no virtual keyboard: the program asks the desktop's RemoteDesktop portal for a session at
start, and once the player allows it the keys reach native Wayland windows.

The player answers the desktop's question with the keyboard (tests/wayland/remote_hand.cpp,
keys through mutter's own remote-desktop interface): Space turns on "Allow remote
interaction", Alt+S shares. Then:
- `qingwu --press N` with a native Wayland recorder (tests/wayland/wayland_recorder.cpp)
  focused types each code there exactly: every press and release in order, nothing else, the
  holds and pauses those of the settings;
- a digit pressed in an X window (tests/recorder/x11_recorder.cpp) types its code there;
- the program killed (SIGKILL) in the middle of a hold leaves no key down at the recorder;
- with holds longer than the repeat delay each letter arrives once in the X window;
- started again and refused (Escape), the program types through XTEST into an X window, at
  once, without waiting on the portal.

Usage: portal_typing.py --program PATH --x11-recorder PATH --wayland-recorder PATH
                        --remote-hand PATH
"""

import argparse
import os
import signal
import sys
import time
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source tree free of __pycache__
TESTS = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(TESTS / "e2e"))
sys.path.insert(0, str(TESTS / "recorder"))
import harness  # noqa: E402
import recorder  # noqa: E402
from harness import Failure  # noqa: E402
from gnome_session import Gnome, Hand  # noqa: E402
from library_editing import CAPTION, Ini  # noqa: E402
from wayland_typing import (ActiveWindow, CheckExact, CheckTimes, NativeRecorder,  # noqa: E402
                            WaitForLetters)

SETTINGS = "青梧键匣.ini"
CODES = {1: "QWERT", 2: "XJKLM", 3: "PYZAB"}
HOLDS = (120, 200)  # ms
# Longer than the repeat delay (GNOME's 500 ms): XWayland must not repeat the held letter.
LONG_HOLDS = (700, 700)
X_MEDIAN_TOLERANCE_MS = 10
PAUSE_MS = 80  # a fixed pause after each letter
KILL_AFTER_MS = 40  # into a hold at the recorder
QUESTION_TIMEOUT = 20
QUESTION_FOCUS_S = 4  # mutter focuses a new window at once, when it does
BOX_CAPTION = "苏木："  # the program's message boxes
CODE_TIMEOUT = 15
OVERALL_TIMEOUT = 100
ALLOW = ("space", "Alt_L+s")
REFUSE = ("Escape",)


def Settings(holds):
    return Ini("通用选项", ("上次秘籍", "lib"), ("执行时发声", "假"), ("小键盘", "假"),
               ("每个字母间歇", "2"), ("起始值", str(PAUSE_MS)),
               ("按下放开间歇", str(holds[0])), ("按下放开上限", str(holds[1])))


def Steadily(poll, seconds=0.3):
    """`poll` true and still true `seconds` later: focus handed on through a moment of none
    does not count."""
    return lambda: poll() and (time.sleep(seconds) or poll())


def StartProgram(args, gnome, display, answer, holds=HOLDS):
    """Starts the program in a fresh folder and closes its start box with Return; once the
    desktop's question has taken the focus, the hand answers it. Returns the program and its
    folder."""
    runDir = harness.RunDirectory(args.program)
    extra = {"WAYLAND_DISPLAY": str(gnome.dir / gnome.waylandDisplay),
             "DBUS_SESSION_BUS_ADDRESS": gnome.busAddress, "XDG_CURRENT_DESKTOP": "GNOME",
             "XDG_SESSION_TYPE": "wayland"}
    program = harness.LinuxProgram(runDir, display, extra)
    library = Ini("列表", *((f"键{d}秘籍", CODES.get(d, "")) for d in range(10)))
    try:
        harness.StartReady(program, {"lib.秘籍": library, SETTINGS: Settings(holds)}, SETTINGS,
                           CAPTION)
        # In a Wayland session a box at start says where the digits and keys reach.
        box = display.WaitForWindow(BOX_CAPTION, QUESTION_TIMEOUT, alive=program.Running)
        harness.WaitFor("the start box focused", lambda: ActiveWindow(display) == box,
                        QUESTION_TIMEOUT, alive=program.Running, interval=0.05)
        # Released at once: the desktop's question, which comes as the box goes, must not
        # get the key's release.
        args.hand.Tap("Return", 0)
        # Then the desktop asks, in a window of its own, which mutter focuses as it comes, or
        # now and then not (the key that closed the box came after the question's time):
        # then the player turns to it, here with Alt+Tab.
        questionFocused = Steadily(
            lambda: not display.FindWindows(BOX_CAPTION) and ActiveWindow(display) == 0)
        try:
            harness.WaitFor("the desktop's question focused", questionFocused,
                            QUESTION_FOCUS_S, alive=program.Running, interval=0.05)
        except Failure:
            print(f"the question did not take the focus (X focus {ActiveWindow(display):#x}, "
                  f"box open: {bool(display.FindWindows(BOX_CAPTION))}): Alt+Tab", flush=True)
            args.hand.Tap("Alt_L+Tab")
            harness.WaitFor("the desktop's question focused after Alt+Tab", questionFocused,
                            QUESTION_TIMEOUT, alive=program.Running, interval=0.05)
        time.sleep(0.5)  # drawn and ready for keys, as a player's eye would wait
        for chord in answer:
            args.hand.Tap(chord)
            # The switch slides over before the button it unlocks takes a press.
            time.sleep(0.5)
    except BaseException:
        program.Close()
        runDir.Remove()
        raise
    return program, runDir


def PressCommand(program, runDir, digit):
    harness.Run([str(runDir.program), "--press", str(digit)], 10, env=program._Environment(),
                cwd=runDir.path)


def SettleAfterCode():
    """The pause after the last letter still belongs to the code; anything extra comes by
    then."""
    time.sleep(PAUSE_MS / 1000 + 0.3)


def AllowedTyping(args, gnome, display):
    program, runDir = StartProgram(args, gnome, display, ALLOW)
    native = None
    try:
        native = NativeRecorder(args.wayland_recorder, gnome)
        # mutter gives a new window the focus.
        harness.WaitFor("the native recorder focused", lambda: "enter" in native.lines, 20,
                        alive=lambda: native.process.poll() is None)
        holds, pauses = [], []
        for digit, code in CODES.items():
            start = len(native.Events())
            PressCommand(program, runDir, digit)
            WaitForLetters(native.Events, start, 2 * len(code), f"{code!r} at the recorder")
            SettleAfterCode()
            h, p = CheckExact(native.Events()[start:], code, f"digit {digit}")
            holds += h
            pauses += p
        print(f"portal, native window: {len(CODES)} of {len(CODES)} codes exact", flush=True)
        CheckTimes("portal, native window, holds", holds, *HOLDS)
        CheckTimes("portal, native window, pauses", pauses, PAUSE_MS, PAUSE_MS)
        XWindowTyping(args)
        KillDuringHold(program, runDir, native)
    except Failure:
        harness.PrintProgramOutput(program)
        if native is not None:
            print("the native recorder's last lines:", native.lines[-12:], flush=True)
        raise
    finally:
        if native is not None:
            native.Close()
        program.Close()
        runDir.Remove()


def XWindowTyping(args, holds=HOLDS):
    """Digit 2 pressed by the player in an X window (a game under XWayland): the program's
    hotkey sees it, and the code arrives there through the portal, each letter once also when
    held longer than the repeat delay."""
    xRecorder = recorder.Session("linux", args.x11_recorder, args.x11_recorder)
    try:
        xRecorder.Start()
        start = len(xRecorder.Events())
        args.hand.Tap("2", 20)
        code = CODES[2]
        WaitForLetters(xRecorder.Events, start, 2 * len(code), f"{code!r} in the X window")
        SettleAfterCode()
        # The digit's own release may reach the window once the grab has ended.
        events = [e for e in xRecorder.Events()[start:] if e.key != "2"]
        seen, _ = CheckExact(events, code, "digit 2 in the X window")
        # XWayland hands a release on a few ms late now and then on a loaded machine: five
        # holds give a median that feels it.
        CheckTimes(f"portal, X window, holds of {holds[0]}..{holds[1]} ms", seen, *holds,
                   tolerance=X_MEDIAN_TOLERANCE_MS)
    finally:
        xRecorder.Close()


def KillDuringHold(program, runDir, native):
    start = len(native.Events())
    PressCommand(program, runDir, 1)
    harness.WaitFor("a letter down at the recorder",
                    lambda: any(e.press for e in native.Events()[start:]), CODE_TIMEOUT,
                    interval=0.002)
    time.sleep(KILL_AFTER_MS / 1000)
    killedAt = time.monotonic()
    os.killpg(program.process.pid, signal.SIGKILL)
    program.process.wait(timeout=10)
    # Nobody is left to let the key up but the desktop, as it ends the program's session.
    time.sleep(1.0)
    events = native.Events()[start:]
    shown = [str(e) for e in events]
    if len(events) != 2 or not events[0].press or events[1].press:
        raise Failure(f"expected the held letter's press and its release: {shown}")
    heldMs = (events[1].timeUs - events[0].timeUs) / 1000
    afterKillMs = events[1].timeUs / 1000 - killedAt * 1000
    print(f"SIGKILL {KILL_AFTER_MS} ms into a hold: the key came up {heldMs:.0f} ms after "
          f"its press, {afterKillMs:.0f} ms after the kill", flush=True)


def LongHolds(args, gnome, display):
    program, runDir = StartProgram(args, gnome, display, ALLOW, LONG_HOLDS)
    try:
        XWindowTyping(args, LONG_HOLDS)
    except Failure:
        harness.PrintProgramOutput(program)
        raise
    finally:
        program.Close()
        runDir.Remove()


def RefusedTyping(args, gnome, display):
    program, runDir = StartProgram(args, gnome, display, REFUSE)
    xRecorder = None
    try:
        xRecorder = recorder.Session("linux", args.x11_recorder, args.x11_recorder)
        xRecorder.Start()
        start = len(xRecorder.Events())
        began = time.monotonic()
        PressCommand(program, runDir, 2)
        WaitForLetters(xRecorder.Events, start, 2 * len(CODES[2]), f"{CODES[2]!r} in the X window")
        tookS = time.monotonic() - began
        SettleAfterCode()
        events = [e for e in xRecorder.Events()[start:] if not e.key.startswith("KP_")]
        CheckExact(events, CODES[2], "refused: XTEST")
        print(f"refused: {CODES[2]!r} typed through XTEST into the X window in {tookS:.2f} s",
              flush=True)
    except Failure:
        harness.PrintProgramOutput(program)
        raise
    finally:
        if xRecorder is not None:
            xRecorder.Close()
        program.Close()
        runDir.Remove()


def Main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--x11-recorder", required=True)
    parser.add_argument("--wayland-recorder", required=True)
    parser.add_argument("--remote-hand", required=True)
    args = parser.parse_args()
    harness.LimitRunTime(OVERALL_TIMEOUT)
    gnome = Gnome()
    args.hand = None
    failed = False
    try:
        gnome.Start()
        os.environ.update(DISPLAY=gnome.display, XAUTHORITY=gnome.xauthority)
        os.environ.pop("WAYLAND_DISPLAY", None)
        display = harness.XDisplay()
        args.hand = Hand(args.remote_hand, gnome)
        args.hand.Start()
        # mutter plugs the hand's keyboard into the seat at its first key: until then the
        # seat has none, and windows no keyboard focus.
        args.hand.Tap("Shift_L")
        for scenario in (AllowedTyping, LongHolds, RefusedTyping):
            try:
                scenario(args, gnome, display)
            except Failure as failure:
                print(f"FAIL: {scenario.__name__}: {failure}", flush=True)
                failed = True
    except Failure as failure:
        print(f"FAIL: {failure}", flush=True)
        failed = True
    finally:
        if failed:
            for name in ("mutter", "portal-gnome", "portal"):
                print(f"{name}'s log:\n{gnome.Log(name)[-1500:]}", flush=True)
        if args.hand is not None:
            args.hand.Close()
        gnome.Close()
    signal.alarm(0)
    if failed:
        return 1
    print("every code arrived exactly through the portal, and through XTEST once refused",
          flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(Main())
