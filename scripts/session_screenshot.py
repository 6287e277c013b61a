#!/usr/bin/env python3
"""Takes a picture of a real session for the README: a build started in a fresh folder beside
a library with a few slots filled, the library clicked, a slot row clicked and a code typed
into an empty slot with the mouse and the keyboard, the window then shot as it is.

Usage (on an X display, e.g. under tests/support/with-xvfb.sh):
  session_screenshot.py --build linux|windows --program PATH --out PNG [--dpi N]

--dpi names the DPI of the Wine prefix the Windows build runs in (tests/support/wine-env.sh
with QW_WINE_LOGPIXELS); the clicks scale with it.
"""

import argparse
import sys
import time
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source tree free of __pycache__
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "e2e"))
import harness  # noqa: E402
from library_editing import CAPTION, SETTINGS, Ini, SlotRowCentres  # noqa: E402
from main_window import ClientOrigin  # noqa: E402

LIBRARY = "我的秘籍"
SLOTS = [("键0秘籍", "ASPIRINE"), ("键0作用", "生命全满"),
         ("键1秘籍", "PRECIOUSPROTECTION"), ("键1作用", "护甲全满"),
         ("键2秘籍", "THUGSTOOLS"), ("键2作用", "第一组武器"),
         ("键4秘籍", "LEAVEMEALONE"), ("键4作用", "取消通缉")]
TYPED_ROW = 3
TYPED_CODE = "BIGBANG"


class Window:
    """The main window, clicked at its layout's client coordinates scaled to its DPI."""

    def __init__(self, display, window, build, dpi):
        self.display = display
        self.window = window
        self.build = build
        self.scale = dpi / 96
        self.rect = display.SettledGeometry(window)
        self.origin = ClientOrigin(self.rect, dpi) if build == "windows" else (self.rect.x,
                                                                                self.rect.y)

    def ClickScaled(self, x, y):
        self.Click(round(x * self.scale), round(y * self.scale))

    def Click(self, x, y):
        self.display.Click(self.origin[0] + x, self.origin[1] + y)
        if self.build == "linux":
            self.display.Focus(self.window)  # no window manager gives it the focus


def Session(build, program, out, dpi):
    runDir = program.runDir
    (runDir.path / f"{LIBRARY}.秘籍").write_bytes(Ini("列表", *SLOTS))
    # Another library named last: this one starts unselected, as after a first start.
    (runDir.path / SETTINGS).write_bytes(Ini("通用选项", ("上次秘籍", "秘籍库1"),
                                               ("每个字母间歇", "1")))
    program.Start()
    display = program.display
    window = Window(display, display.WaitForWindow(CAPTION, 30, alive=program.Running), build,
                    dpi)
    window.ClickScaled(40, 200 + 7)  # the library
    time.sleep(0.5)
    rows = SlotRowCentres(window, window.scale)
    window.Click(*rows[TYPED_ROW])
    window.ClickScaled(152 + 90, 373 + 10)  # the code box
    display.Key(*[f"shift+{c.lower()}" for c in TYPED_CODE])
    time.sleep(0.5)
    display.SettledScreenshot(out, window.rect)
    print(f"{out}: {window.rect}", flush=True)


def Main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", choices=["linux", "windows"], required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--dpi", type=int, default=96)
    args = parser.parse_args()
    harness.LimitRunTime(90)
    display = harness.XDisplay()
    if args.build == "windows":
        harness.WineProgram.PreparePrefix()
    runDir = harness.RunDirectory(args.program)
    program = harness.ProgramClass(args.build)(runDir, display)
    try:
        Session(args.build, program, Path(args.out), args.dpi)
    finally:
        program.Close()
        runDir.Remove()
    return 0


if __name__ == "__main__":
    sys.exit(Main())
