#!/usr/bin/env python3
"""Starts a real build in an empty directory and checks its main window from outside: the
caption, the size, the place on the screen, a screenshot (in which the slot list, disabled
until a library is selected, is drawn grey), and that Esc, pressed after a click
into the library name box, ends the program with exit code 0 and leaves no half-written file
behind.

Usage (on an X display, e.g. under tests/support/with-xvfb.sh):
  main_window.py --build linux|windows --program PATH --screenshot OUT.png [--dpi N]

--dpi names the DPI of the screen the Windows build runs on (a Wine prefix with that
LogPixels, see tests/support/wine-env.sh): the window and its controls are that much larger.
"""

import argparse
import re
import signal
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source tree free of __pycache__
import harness  # noqa: E402
from harness import Failure  # noqa: E402

CAPTION = "松岚键宝 通用版 v2"
CENTRE_TOLERANCE = 3  # pixels; rounding and frame metrics may move the window a little
# At another DPI the window grows with its client area; Wine's frame does not grow with it.
SCALED_SIZE_TOLERANCE = 6

# What each build's window measures from outside. The Linux X window is the client area;
# under Wine the X window is the whole window, with the frame Wine draws itself.
EXPECTED_SIZE = {"linux": (498, 478), "windows": (504, 506)}
CLIENT_SIZE = (498, 478)

# The library name box `编辑框库名称`, in client coordinates: an edit box with no character
# handler of its own, so Esc typed there still closes the window.
NAME_BOX = harness.Rect(0, 373, 64, 20)

WINDOW_TIMEOUT = 30  # a cold Wine start with a fresh wineserver takes a few seconds
EXIT_TIMEOUT = 15
OVERALL_TIMEOUT = 60  # a hung program fails the run within this, however it hangs


def Scaled(length, dpi):
    return int(length * dpi / 96 + 0.5)


def CheckPlacement(checks, display, build, window, dpi):
    rect = display.SettledGeometry(window)
    print(f"window {hex(window)}: {rect}", flush=True)
    width, height = (Scaled(length, dpi) for length in EXPECTED_SIZE[build])
    tolerance = 0 if dpi == 96 else SCALED_SIZE_TOLERANCE
    checks.Expect(abs(rect.width - width) <= tolerance and abs(rect.height - height) <= tolerance,
                  f"window size {rect.width}x{rect.height}, expected {width}x{height}")

    if build == "windows":
        desktop = harness.WineDesktop(display, window)
        checks.Expect(desktop != window, "the window is not inside Wine's virtual desktop")
        area = display.Geometry(desktop)
        checks.Expect((area.width, area.height) == (1024, 768),
                      f"Wine's virtual desktop is {area}, expected 1024x768")
    else:
        screenWidth, screenHeight = display.ScreenSize()
        area = harness.Rect(0, 0, screenWidth, screenHeight)
    left = rect.x - area.x
    top = rect.y - area.y
    wantLeft = (area.width - rect.width) // 2
    wantTop = (area.height - rect.height) // 2
    checks.Expect(abs(left - wantLeft) <= CENTRE_TOLERANCE and
                  abs(top - wantTop) <= CENTRE_TOLERANCE,
                  f"window at ({left}, {top}) of a {area.width}x{area.height} screen, "
                  f"centred would be ({wantLeft}, {wantTop})")
    return rect


# Motif window-manager hints: which functions and decorations the window asks for.
MWM_FUNC_MAXIMIZE = 0x10
MWM_DECOR_MAXIMIZE = 0x40
MWM_FUNC_MINIMIZE = 0x08
MWM_FUNC_CLOSE = 0x20


def CheckFrameHints(checks, display, window):
    """What the Linux window asks of a window manager: a fixed size, minimise and close but no
    maximise, a normal (taskbar) window, and the program icon."""
    hints = display.Property(window, "WM_NORMAL_HINTS")
    minimum = re.search(r"minimum size: (\d+) by (\d+)", hints)
    maximum = re.search(r"maximum size: (\d+) by (\d+)", hints)
    sizes = [m.groups() if m else None for m in (minimum, maximum)]
    checks.Expect(sizes[0] == sizes[1] == tuple(map(str, EXPECTED_SIZE["linux"])),
                  f"the window can be resized (minimum {sizes[0]}, maximum {sizes[1]})")

    motif = re.findall(r"0x[0-9a-f]+|\d+", display.Property(window, "_MOTIF_WM_HINTS"))
    if len(motif) >= 3:
        functions, decorations = int(motif[1], 0), int(motif[2], 0)
        checks.Expect(not functions & MWM_FUNC_MAXIMIZE and not decorations & MWM_DECOR_MAXIMIZE,
                      f"the window offers maximise (Motif hints {motif})")
        checks.Expect(functions & MWM_FUNC_MINIMIZE and functions & MWM_FUNC_CLOSE,
                      f"the window lacks minimise or close (Motif hints {motif})")
    else:
        checks.Expect(False, "the window sets no Motif hints, so a window manager adds maximise")

    kind = display.Property(window, "_NET_WM_WINDOW_TYPE")
    checks.Expect("_NET_WM_WINDOW_TYPE_NORMAL" in kind, f"not a normal taskbar window: {kind}")
    state = display.Property(window, "_NET_WM_STATE")
    checks.Expect("SKIP_TASKBAR" not in state, f"the window keeps out of the taskbar: {state}")
    icon = display.Property(window, "_NET_WM_ICON")
    checks.Expect("Icon (16 x 16)" in icon and "Icon (32 x 32)" in icon,
                  "the window carries no 16 and 32 pixel program icon")


def CheckScreenshot(checks, display, rect, path):
    display.SettledScreenshot(path, rect)
    colours = display.ColourCount(path)
    print(f"screenshot {path}: {colours} colours", flush=True)
    # The banner picture alone has hundreds; an unpainted window has one or two.
    checks.Expect(colours >= 16, f"the window looks unpainted ({colours} colours)")


# The key column of the slot list `列表框秘籍列表` below its header, in client coordinates:
# the digits 0 to 9 stand there.
KEY_COLUMN = harness.Rect(112 + 4, 200 + 24, 20, 130)
# The darkest a disabled list's digits may be drawn, as intensity from 0 (black) to 1; the
# text of an enabled list is black.
DISABLED_TEXT_DARKEST = 0.3


def CheckSlotListGreyed(checks, display, rect, path, dpi):
    """A first start selects no library, so the slot list is disabled: it must look it."""
    left, top = ClientOrigin(rect, dpi)
    x, y = left - rect.x + Scaled(KEY_COLUMN.x, dpi), top - rect.y + Scaled(KEY_COLUMN.y, dpi)
    crop = f"{Scaled(KEY_COLUMN.width, dpi)}x{Scaled(KEY_COLUMN.height, dpi)}+{x}+{y}"
    darkest = float(display._Tool("convert", str(path), "-crop", crop, "-colorspace", "Gray",
                                  "-format", "%[fx:minima]", "info:").strip())
    print(f"slot list digits at a first start: darkest {darkest:.2f}", flush=True)
    checks.Expect(darkest > DISABLED_TEXT_DARKEST,
                  f"the slot list of a first start is drawn as enabled (darkest {darkest:.2f})")


def ClientOrigin(rect, dpi):
    """Where the client area starts on the screen: the X window is the client area on Linux;
    under Wine it is the whole window, with equal side and bottom frame edges and the
    caption above."""
    width, height = (Scaled(length, dpi) for length in CLIENT_SIZE)
    edge = (rect.width - width) // 2
    return rect.x + edge, rect.y + rect.height - height - edge


def PressEscape(display, build, window, rect, dpi):
    # A click on the banner (no control there) activates the window as a user would. Wine's
    # virtual desktop then sends X key events to its active window. Bare Xvfb has no window
    # manager and its focus follows the pointer, so the Linux window also gets the X input
    # focus set explicitly rather than depending on where the pointer stays.
    display.Click(rect.x + rect.width // 2, rect.y + Scaled(100, dpi))
    # Then into the library name box: an edit box that had the focus must not keep Esc.
    left, top = ClientOrigin(rect, dpi)
    display.Click(left + Scaled(NAME_BOX.x + NAME_BOX.width // 2, dpi),
                  top + Scaled(NAME_BOX.y + NAME_BOX.height // 2, dpi))
    if build == "linux":
        display.Focus(window)
    display.Key("Escape")


def CheckFilesLeft(checks, runDir):
    files = runDir.Files()
    print("files left in the run directory: " +
          ", ".join(f"{name} ({size} bytes)" for name, size in files.items()), flush=True)
    checks.Expect(runDir.program.name in files, "the program file is gone from its directory")
    # Settings are replaced through a hidden temporary file; one left over means a write
    # was cut short.
    leftovers = [name for name in files if name.split("/")[-1].startswith(".") or
                 name.lower().endswith(".tmp")]
    checks.Expect(not leftovers, f"temporary files left behind: {leftovers}")


def Scenario(checks, build, program, screenshot, dpi):
    display = program.display
    program.Start()
    window = display.WaitForWindow(CAPTION, WINDOW_TIMEOUT, alive=program.Running)
    rect = CheckPlacement(checks, display, build, window, dpi)
    if build == "linux":
        CheckFrameHints(checks, display, window)
    CheckScreenshot(checks, display, rect, screenshot)
    CheckSlotListGreyed(checks, display, rect, screenshot, dpi)
    if not program.Running():
        raise Failure("the program ended by itself while its window was shown")
    PressEscape(display, build, window, rect, dpi)
    code = program.Wait(EXIT_TIMEOUT)
    checks.Expect(code == 0, f"exit code {code} after Esc, expected 0")
    checks.Expect(not display.FindWindows(CAPTION), "the window is still shown after exit")
    CheckFilesLeft(checks, program.runDir)


def Main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", choices=sorted(EXPECTED_SIZE), required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--screenshot", required=True)
    parser.add_argument("--dpi", type=int, default=96)
    args = parser.parse_args()
    failShot = args.screenshot.removesuffix(".png") + ".failure.png"
    Path(failShot).unlink(missing_ok=True)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("terminated"))

    checks = harness.Checks()
    runDir = program = None
    try:
        display = harness.XDisplay()
        runDir = harness.RunDirectory(args.program)
        if args.build == "windows":
            harness.WineProgram.PreparePrefix()
        program = harness.ProgramClass(args.build)(runDir, display)
        harness.LimitRunTime(OVERALL_TIMEOUT)
        Scenario(checks, args.build, program, args.screenshot, args.dpi)
    except Failure as failure:
        checks.Expect(False, str(failure))
    finally:
        signal.alarm(0)
        if checks.failed and program is not None:
            harness.ShootScreenAtFailure(display, failShot)
        if program is not None:
            if program.process is not None and program.process.poll() is not None:
                print(f"program exit code: {program.process.returncode}")
            harness.PrintProgramOutput(program)
            program.Close()
        if runDir is not None:
            runDir.Remove()

    if checks.failed:
        print(f"{len(checks.failed)} check(s) failed", flush=True)
        return 1
    print("main window checks passed", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(Main())
