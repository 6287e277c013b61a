#!/usr/bin/env python3
"""Types digits with real X key events into the boxes of a real build's own window while its
digit hotkeys are on, and checks that they arrive there as typed keys and type no code:

1. digit 1 in the library name box renames the library (the file the program renames);
2. digit 1 in the pause's number box goes into its value (the settings file);
3. digit 1 in the code box brings the capital-letters warning, and a digit pressed while the
   warning is open types nothing either;
4. meanwhile a recorder window (tests/recorder), which does not have the focus, receives
   nothing; once it has the focus again, digit 1 types slot 1's code into it.
(Under Wine the closed warning hands the focus to the recorder: an ownerless box closing
activates the next window, so the Return that closes it is released there.)

Usage (on an X display, e.g. under tests/support/with-xvfb.sh):
  own_window_keys.py --build linux|windows --program PATH --recorder PATH --screenshot-dir DIR
"""

import sys
import time
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source tree free of __pycache__
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "recorder"))
import harness  # noqa: E402
import recorder  # noqa: E402
from harness import Failure  # noqa: E402
from library_editing import MainWindow, Ini, WaitForFile, WARNING_CAPTION  # noqa: E402

SETTINGS = "青梧键匣.ini"
CODE = "AB"
OVERALL_TIMEOUT = 170
QUIET_S = 1.0  # long enough for a code that would be typed to have arrived


def Options(last, start):
    """A fixed pause (its number box is enabled then) of `start` ms, short holds."""
    return Ini("通用选项", ("上次秘籍", last), ("启用发生器", "真"), ("执行时发声", "假"),
               ("小键盘", "假"), ("每个字母间歇", "2"), ("按下放开间歇", "20"),
               ("起始值", start), ("终止值", "300"))


def Scenario(build, program, session, shots):
    runDir = program.runDir
    library = Ini("列表", ("键1秘籍", CODE))
    (runDir.path / "lib.秘籍").write_bytes(library)
    (runDir.path / SETTINGS).write_bytes(Options("lib", "10"))
    program.Start()
    window = MainWindow(program, build)
    display = window.display
    # The recorder opens beside the main window and takes the focus. Under Wine it joins the
    # program's running wineserver: the prefix is prepared already.
    harness.WineProgram.PreparePrefix = staticmethod(lambda: None)
    session.Start()
    start = len(session.Events())

    window.Click(50, 373 + 10)  # the library name box
    # A user looks before typing: the click has moved the focus out of the recorder.
    harness.WaitFor("the recorder to lose the focus", session.FocusLost, 10)
    time.sleep(0.3)
    display.Key("End", "1")
    harness.WaitFor("the library renamed to lib1",
                    lambda: (runDir.path / "lib1.秘籍").is_file()
                    and not (runDir.path / "lib.秘籍").exists(), 10)
    if (runDir.path / "lib1.秘籍").read_bytes() != library:
        raise Failure(f"the renamed library holds {(runDir.path / 'lib1.秘籍').read_bytes()!r}")
    print("digit 1 in the name box renamed the library to lib1", flush=True)

    window.Click(134 + 10, 412 + 10)  # the pause's first number box
    display.Key("End", "1")
    WaitForFile(runDir, SETTINGS, Options("lib1", "101"), "the settings after typing 1 there")
    print("digit 1 in a number box made its value 101", flush=True)

    window.SelectSlot(1)
    # The rows passed on the way write their values; slot 1's effect is written last.
    libraryPath = runDir.path / "lib1.秘籍"
    harness.WaitFor("slot 1 selected", lambda: "键1作用=".encode("gbk") in libraryPath.read_bytes(),
                    10)
    window.ClickCodeBox()
    selected = libraryPath.read_bytes()
    display.Key("1")
    harness.WaitFor("the capital-letters warning",
                    lambda: display.FindWindows(WARNING_CAPTION), 10, alive=program.Running)
    display.Key("1")  # into the warning, which has the focus now
    time.sleep(QUIET_S)
    window.Screenshot(shots / f"own-window-keys-warning-{build}.png")
    # Until now the program's windows had the focus: nothing may have reached the recorder.
    events = session.Events()[start:]
    if events:
        raise Failure(f"the recorder, without the focus, received {[str(e) for e in events]}")
    display.Key("Return")
    harness.WaitFor("the warning to close", lambda: not display.FindWindows(WARNING_CAPTION), 10)
    WaitForFile(runDir, "lib1.秘籍", selected, "the library after digits in the code box")
    print("digit 1 in the code box brought the warning; a digit in the warning did nothing",
          flush=True)


    # Back in the recorder, the digit is a hotkey again.
    session.TakeFocus()
    start = len(session.Events())
    display.Key("1")
    events = session.EventsSince(start, 2 * len(CODE) + 1)
    letters = "".join(e.key for e in events if e.press and e.key not in ("1", "49"))
    expected = CODE.lower() if build == "linux" else "".join(str(ord(c)) for c in CODE)
    if letters != expected:
        raise Failure(f"in the recorder digit 1 typed {[str(e) for e in events]}, expected {CODE}")
    print("back in the recorder, digit 1 typed slot 1's code", flush=True)


def Main():
    args = harness.BuildArguments(__doc__, recorder=True, screenshots=True).parse_args()
    shots = harness.ScreenshotDirectory(args.screenshot_dir)
    harness.LimitRunTime(OVERALL_TIMEOUT)

    return recorder.RunWithRecorder(
        args, lambda program, session: Scenario(args.build, program, session, shots),
        "own window keys checks passed", shots / f"own-window-keys-{args.build}.failure.png")


if __name__ == "__main__":
    sys.exit(Main())
