#!/usr/bin/env python3
"""Opens the about window and the usage notes of a real build with real X mouse and key
events, and checks them from outside.

1. Two clicks on "关于" open one about window, of its size and centred; pressing on the
   portrait and dragging moves it by the distance dragged and leaves it open; a click on its
   white background closes it; opened again, Esc closes it.
2. "使用须知" shows a message box captioned "苏木：" that Return closes.
3. With the about window open, closing the main window leaves the program running; closing
   the about window (a click on its banner) then ends it with exit code 0.

Usage (on an X display, e.g. under tests/support/with-xvfb.sh):
  about_window.py --build linux|windows --program PATH --screenshot-dir DIR
"""

import signal
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # keep the source tree free of __pycache__
import harness  # noqa: E402
from harness import Failure  # noqa: E402

CAPTION = "松岚键宝 通用版 v2"
NOTES_CAPTION = "苏木："
WINDOW_TIMEOUT = 30
CLOSE_TIMEOUT = 10
OVERALL_TIMEOUT = 150
CENTRE_TOLERANCE = 3

# The main window's client area and, in it, the two help links.
MAIN_CLIENT = (498, 478)
ABOUT_LINK = harness.Rect(331, 450, 29, 20)
EMPTY_MAIN_SPOT = (250, 441)  # between the two bottom rows of controls
NOTES_LINK = harness.Rect(373, 450, 48, 20)

# The about window: its outer size on both builds (neither has a window manager's frame),
# where its client area starts inside (a dialog frame and a sunken edge), and the places
# pressed in it, in client coordinates.
ABOUT_SIZE = (524, 302)
ABOUT_CLIENT_INSET = 5
PORTRAIT = harness.Rect(8, 70, 150, 150)
BANNER_SPOT = (300, 30)     # the banner, right of the word mark
WHITE_SPOT = (470, 215)     # the white background, beside the question mark
LABEL_SPOT = (190, 77)      # "开发：", a plain label: pressing it does nothing
DRAG = (60, 40)             # how far the portrait is dragged


def Centre(rect):
    return rect.x + rect.width // 2, rect.y + rect.height // 2


class Session:
    """One run of the program, driven through its two windows."""

    def __init__(self, build, program):
        self.build = build
        self.program = program
        self.display = program.display
        program.Start()
        self.main = self.display.WaitForWindow(CAPTION, WINDOW_TIMEOUT, alive=program.Running)
        self.mainRect = self.display.SettledGeometry(self.main)
        # The Linux X window is the client area; under Wine it is the whole window, with
        # equal side and bottom frame edges and the caption above.
        edge = (self.mainRect.width - MAIN_CLIENT[0]) // 2
        self.mainOrigin = (self.mainRect.x + edge,
                           self.mainRect.y + self.mainRect.height - MAIN_CLIENT[1] - edge)

    def Area(self):
        """The screen the windows are centred on: the root window, or Wine's desktop."""
        if self.build == "windows":
            return self.display.Geometry(harness.WineDesktop(self.display, self.main))
        width, height = self.display.ScreenSize()
        return harness.Rect(0, 0, width, height)

    def ClickMain(self, link, shift=0):
        # `xdotool mousemove --sync` waits for the pointer to move: a second click on the same
        # spot must land a few pixels aside.
        x, y = Centre(link)
        self.display.Click(self.mainOrigin[0] + x + shift, self.mainOrigin[1] + y)

    def AboutWindows(self):
        """Viewable windows of the about window's size (it has no caption to find it by)."""
        return [w for w, _, rect in self.display.Windows()
                if (rect.width, rect.height) == ABOUT_SIZE and self.display.IsViewable(w)]

    def WaitForAbout(self):
        windows = harness.WaitFor("the about window", self.AboutWindows, WINDOW_TIMEOUT,
                                  interval=0.2, alive=self.program.Running)
        return windows[0]

    def WaitForAboutGone(self, what):
        harness.WaitFor(f"the about window to close after {what}",
                        lambda: not self.AboutWindows(), CLOSE_TIMEOUT,
                        alive=self.program.Running)

    def ClickAbout(self, rect, x, y, **kwargs):
        inset = ABOUT_CLIENT_INSET
        self.display.Click(rect.x + inset + x, rect.y + inset + y, **kwargs)

    def Focus(self, window):
        # Bare Xvfb has no window manager: the Linux windows get the X input focus explicitly.
        if self.build == "linux":
            self.display.Focus(window)


def Drag(display, start, distance):
    """Presses the left button at `start`, moves by `distance` in steps, releases."""
    x, y = start
    steps = 6
    display.MoveMouse(x, y)
    commands = ["xdotool", "mousedown", "1"]
    for i in range(1, steps + 1):
        commands += ["sleep", "0.05", "mousemove", "--sync",
                     str(x + distance[0] * i // steps), str(y + distance[1] * i // steps)]
    commands += ["sleep", "0.1", "mouseup", "1"]
    harness.Run(commands, 20, env=display.env)


def CheckAboutWindow(session, checks, shots):
    display = session.display
    session.ClickMain(ABOUT_LINK)
    session.WaitForAbout()
    session.ClickMain(ABOUT_LINK, shift=4)  # a second click brings the open one forward
    time.sleep(1.0)  # time for a second window to appear, if one wrongly did
    windows = session.AboutWindows()
    checks.Expect(len(windows) == 1, f"{len(windows)} about windows after two clicks on 关于")
    about = windows[0]
    rect = display.SettledGeometry(about)
    print(f"about window {hex(about)}: {rect}", flush=True)
    area = session.Area()
    want = ((area.width - rect.width) // 2, (area.height - rect.height) // 2)
    left, top = rect.x - area.x, rect.y - area.y
    checks.Expect(abs(left - want[0]) <= CENTRE_TOLERANCE and
                  abs(top - want[1]) <= CENTRE_TOLERANCE,
                  f"about window at ({left}, {top}) of {area}, centred would be {want}")
    shot = shots / f"about-window-{session.build}.png"
    display.SettledScreenshot(shot, rect)
    colours = display.ColourCount(shot)
    print(f"screenshot {shot}: {colours} colours", flush=True)
    checks.Expect(colours >= 16, f"the about window looks unpainted ({colours} colours)")

    # A press on a plain label does nothing; the window stays.
    session.ClickAbout(rect, *LABEL_SPOT)
    time.sleep(0.5)
    checks.Expect(session.AboutWindows() == [about], "a click on a label closed the about window")

    ox, oy = rect.x + ABOUT_CLIENT_INSET, rect.y + ABOUT_CLIENT_INSET
    Drag(display, (ox + PORTRAIT.x + 70, oy + PORTRAIT.y + 60), DRAG)
    moved = display.SettledGeometry(about)
    print(f"after dragging the portrait by {DRAG}: {moved}", flush=True)
    checks.Expect((moved.x - rect.x, moved.y - rect.y) == DRAG,
                  f"the about window moved from {rect} to {moved}, expected by {DRAG}")
    checks.Expect(session.AboutWindows() == [about], "dragging the portrait closed the window")
    mainNow = display.Geometry(session.main)
    checks.Expect(mainNow == session.mainRect, f"the main window moved to {mainNow}")

    session.ClickAbout(moved, *WHITE_SPOT)
    session.WaitForAboutGone("a click on its white background")
    checks.Expect(session.program.Running(), "the program ended with the about window")

    session.ClickMain(ABOUT_LINK)
    again = session.WaitForAbout()
    againRect = display.SettledGeometry(again)
    session.ClickAbout(againRect, *LABEL_SPOT)  # activates it, as a user would
    session.Focus(again)
    display.Key("Escape")
    session.WaitForAboutGone("Esc")
    checks.Expect(display.FindWindows(CAPTION) == [session.main],
                  "Esc in the about window touched the main window")


def CheckUsageNotes(session, checks, shots):
    display = session.display
    session.ClickMain(NOTES_LINK)
    box = display.WaitForWindow(NOTES_CAPTION, WINDOW_TIMEOUT, alive=session.program.Running)
    rect = display.SettledGeometry(box)
    print(f"usage notes box {hex(box)}: {rect}", flush=True)
    # Six paragraphs with empty lines between them: a tall box.
    checks.Expect(rect.height >= 200, f"the usage notes box is only {rect.height} pixels high")
    display.SettledScreenshot(shots / f"usage-notes-{session.build}.png", rect)
    session.Focus(box)
    display.Key("Return")
    harness.WaitFor("the usage notes box to close on Return",
                    lambda: not display.FindWindows(NOTES_CAPTION), CLOSE_TIMEOUT,
                    alive=session.program.Running)


def CheckMainClosedFirst(session, checks):
    display = session.display
    session.ClickMain(ABOUT_LINK)
    about = session.WaitForAbout()
    # Esc in the main window closes it, after a click on it where there is no control (the
    # centred about window covers the banner).
    display.Click(session.mainOrigin[0] + EMPTY_MAIN_SPOT[0],
                  session.mainOrigin[1] + EMPTY_MAIN_SPOT[1])
    session.Focus(session.main)
    display.Key("Escape")
    harness.WaitFor("the main window to close", lambda: not display.FindWindows(CAPTION),
                    CLOSE_TIMEOUT, alive=session.program.Running)
    time.sleep(1.0)
    checks.Expect(session.program.Running(), "the program ended with the about window open")
    checks.Expect(session.AboutWindows() == [about], "the about window went with the main one")
    rect = display.SettledGeometry(about)
    session.ClickAbout(rect, *BANNER_SPOT)
    try:
        code = session.program.Wait(CLOSE_TIMEOUT)
    except Failure:
        raise Failure("the program kept running after its last window was closed")
    checks.Expect(code == 0, f"exit code {code}, expected 0")


def Main():
    args = harness.BuildArguments(__doc__, screenshots=True).parse_args()
    shots = harness.ScreenshotDirectory(args.screenshot_dir)
    harness.LimitRunTime(OVERALL_TIMEOUT)

    checks = harness.Checks()
    display = harness.BuildDisplay(args.build)
    programClass = harness.ProgramClass(args.build)
    scenarios = [
        lambda session: CheckAboutWindow(session, checks, shots),
        lambda session: CheckUsageNotes(session, checks, shots),
        lambda session: CheckMainClosedFirst(session, checks),
    ]
    names = ["about window", "usage notes", "main window closed first"]
    for name, scenario in zip(names, scenarios):
        runDir = harness.RunDirectory(args.program)
        program = programClass(runDir, display)
        try:
            scenario(Session(args.build, program))
        except (Failure, subprocess.SubprocessError) as failure:
            checks.Expect(False, f"{name}: {failure}")
            harness.ShootScreenAtFailure(
                display, shots / f"about-{name.replace(' ', '-')}-{args.build}.failure.png")
            harness.PrintProgramOutput(program)
        finally:
            program.Close()
            runDir.Remove()
    signal.alarm(0)
    if checks.failed:
        print(f"{len(checks.failed)} check(s) failed", flush=True)
        return 1
    print("about window checks passed", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(Main())
