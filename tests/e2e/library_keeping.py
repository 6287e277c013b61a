#!/usr/bin/env python3
"""Starts a real build and checks, with the mouse and then the keyboard, that what a player
sets up survives: a library deleted with "－" and all of them with "×" land in the trash with
their bytes, and a hold range typed into the two hold boxes is there again after a restart.

1. "－" on the selected library moves its file into the trash of XDG_DATA_HOME (Linux: the
   freedesktop trash with its .trashinfo; Wine's recycle bin puts it there too); the next
   library is selected and loaded.
2. 500 and 450 typed into the hold boxes (digits are ordinary keys in the program's own boxes)
   are stored; after a restart the start-up save writes the press box's 500 again, and a 0
   typed after the release box's text stores 4500 (below the 5000 ms ceiling), so that box
   showed 450.
3. "×" asks first; OK moves the remaining library file into the trash as well.

Usage (on an X display, e.g. under tests/support/with-xvfb.sh):
  library_keeping.py --build linux|windows --program PATH --screenshot-dir DIR
"""

import shutil
import signal
import sys
import tempfile
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source tree free of __pycache__
import harness  # noqa: E402
from harness import Failure  # noqa: E402
from library_editing import (DEFAULT_OPTIONS, SETTINGS, WARNING_CAPTION, Ini,  # noqa: E402
                             MainWindow, WaitForFile)

OVERALL_TIMEOUT = 200
FILE_TIMEOUT = 10

DELETE_BUTTON = (84 + 7, 376 + 7)  # "－"
CLEAR_BUTTON = (97 + 7, 376 + 7)  # "×"
PRESS_BOX = (361 + 12, 412 + 10)  # left of the spinner buttons
RELEASE_BOX = (435 + 12, 412 + 10)


def Options(*changes):
    """The settings' general options in their order, with some values changed."""
    values = dict(changes)
    return [(key, values.get(key, value)) for key, value in DEFAULT_OPTIONS]


def WaitForTrashed(trash, name, data, what):
    """The file arrives in the trash's files folder with its bytes (a name already taken there
    would get another one: the folder is fresh, so it keeps its own)."""
    files = trash / "files"

    def Arrived():
        found = [p for p in files.glob("*") if p.is_file() and p.read_bytes() == data]
        return found[0] if found else None

    path = harness.WaitFor(f"{what} in the trash", Arrived, FILE_TIMEOUT)
    if path.name != name:
        raise Failure(f"{what}: the trash keeps it as {path.name!r}, expected {name!r}")
    info = trash / "info" / (name + ".trashinfo")
    if not info.is_file():
        raise Failure(f"{what}: no {info.name} beside it")
    text = info.read_text(encoding="utf-8", errors="replace")
    if "[Trash Info]" not in text or "Path=" not in text or "DeletionDate=" not in text:
        raise Failure(f"{what}: {info.name} holds {text!r}")


def TypeInto(window, point, *keys):
    window.Click(*point)
    window.display.Key("End", *keys)


def Scenario(build, runDir, display, dataHome, shots):
    trash = dataHome / "Trash"
    first = Ini("列表", ("键0秘籍", "IDDQD"), ("键0作用", "无敌"))
    second = Ini("列表", ("键1秘籍", "IDKFA"))
    (runDir.path / "甲.秘籍").write_bytes(first)
    (runDir.path / "乙.秘籍").write_bytes(second)
    (runDir.path / SETTINGS).write_bytes(Ini("通用选项", ("上次秘籍", "甲")))
    environment = {"XDG_DATA_HOME": str(dataHome)}

    program = harness.ProgramClass(build)(runDir, display, environment)
    try:
        program.Start()
        window = MainWindow(program, build)
        window.Click(*DELETE_BUTTON)
        WaitForTrashed(trash, "甲.秘籍", first, "the library deleted with the minus button")
        if (runDir.path / "甲.秘籍").exists():
            raise Failure("the deleted library is still in the run directory")
        WaitForFile(runDir, SETTINGS, Ini("通用选项", ("上次秘籍", "乙"), *DEFAULT_OPTIONS),
                    "the settings naming the library selected after the delete")

        TypeInto(window, PRESS_BOX, *(["BackSpace"] * 5), "5", "0", "0")
        TypeInto(window, RELEASE_BOX, *(["BackSpace"] * 5), "4", "5", "0")
        held = Options(("按下放开间歇", "500"))
        WaitForFile(runDir, SETTINGS,
                    Ini("通用选项", ("上次秘籍", "乙"), *held, ("按下放开上限", "450")),
                    "the settings after typing the hold range")
        window.Screenshot(shots / f"hold-range-{build}.png")
        window.Close()
    finally:
        program.Close()

    program = harness.ProgramClass(build)(runDir, display, environment)
    try:
        program.Start()
        window = MainWindow(program, build)
        # The start-up save wrote the press box as it was loaded; the release box is kept
        # only when it changes, so one more digit shows what it held.
        TypeInto(window, RELEASE_BOX, "0")
        WaitForFile(runDir, SETTINGS,
                    Ini("通用选项", ("上次秘籍", "乙"), *held, ("按下放开上限", "4500")),
                    "the settings after a restart and a 0 typed after the release box's text")
        window.Screenshot(shots / f"hold-range-restarted-{build}.png")

        window.Click(*CLEAR_BUTTON)
        box = display.WaitForWindow(WARNING_CAPTION, 10, alive=program.Running)
        window.Screenshot(shots / f"clear-all-question-{build}.png")
        if build == "linux":
            display.Focus(box)  # no window manager gives it the focus
        display.Key("Return")  # OK is the box's default button
        WaitForTrashed(trash, "乙.秘籍", second, "the library deleted with the clear button")
        left = sorted(p.name for p in runDir.path.glob("*.秘籍"))
        if left:
            raise Failure(f"library files left after clearing all: {left}")
        window.Close()
    finally:
        program.Close()
    print("trash and hold range: as expected", flush=True)


def Main():
    args = harness.BuildArguments(__doc__, screenshots=True).parse_args()
    shots = harness.ScreenshotDirectory(args.screenshot_dir)
    harness.LimitRunTime(OVERALL_TIMEOUT)

    display = harness.BuildDisplay(args.build)
    runDir = harness.RunDirectory(args.program)
    dataHome = Path(tempfile.mkdtemp(prefix="qw-e2e-data-"))
    try:
        Scenario(args.build, runDir, display, dataHome, shots)
    except Failure as failure:
        harness.ReportFailure(failure, display=display,
                              screenshot=shots / f"library-keeping-{args.build}.failure.png")
        return 1
    finally:
        runDir.Remove()
        shutil.rmtree(dataHome, ignore_errors=True)
    signal.alarm(0)
    print("library keeping checks passed", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(Main())
