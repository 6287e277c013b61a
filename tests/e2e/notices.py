#!/usr/bin/env python3
"""What a real build tells the player when it cannot do what it was asked, read from its
message boxes (under Wine their text read by a program of the tests) and checked on the files and the
keys it typed.

Scenarios (--scenario):
  failed-writes   The run directory turns read-only during the session (a read-only bind
                  mount over itself): editing a slot and an option through the window brings
                  one box per file, naming it and the reason; further edits bring no more
                  boxes and nothing typed is lost: once the mount is gone, the next change
                  writes everything.
  held-digits     Another program holds digits 3 and 7 before the program starts: one box at
                  start names them, and digit 5 still types its slot's code into a recorder.
  foreign-locale  (Windows build) Wine started in a locale without Chinese characters
                  (LC_ALL=C): one box at start says the files cannot be named; no file is
                  made and no further box follows.

Usage (on an X display, e.g. under tests/support/with-xvfb.sh; failed-writes needs root):
  notices.py --build linux|windows --program PATH --scenario NAME --screenshot-dir DIR
             [--recorder PATH --holder PATH] [--box-text PATH]
"""

import signal
import subprocess
import sys
import time
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source tree free of __pycache__
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "recorder"))
import harness  # noqa: E402
import recorder  # noqa: E402
from harness import Failure  # noqa: E402
from library_editing import MainWindow, Ini, WARNING_CAPTION, SETTINGS  # noqa: E402

OVERALL_TIMEOUT = 200
BOX_TIMEOUT = 15
FILE_TIMEOUT = 10
QUIET_SECONDS = 1.5  # a box that was going to open has opened by then

SOUND_BOX = (56 + 8, 450 + 10)
NUMPAD_BOX = (133 + 8, 450 + 10)


def Keys(path):
    """The keys of an INI file as text, {} for a missing file."""
    data = path.read_bytes() if path.is_file() else b""
    pairs = (line.split(b"=", 1) for line in data.split(b"\r\n") if b"=" in line)
    return {key.decode("gbk"): value.decode("gbk") for key, value in pairs}


def WaitForKeys(path, expected, what):
    def Holds():
        keys = Keys(path)
        return all(keys.get(k) == v for k, v in expected.items())

    try:
        harness.WaitFor(what, Holds, FILE_TIMEOUT)
    except Failure:
        raise Failure(f"{what}: {path.name} holds {Keys(path)}, expected {expected} among them")


class Boxes:
    """The program's message boxes, found by their caption."""

    def __init__(self, program, build, shots, boxText):
        self.boxText = boxText
        self.program = program
        self.display = program.display
        self.build = build
        self.shots = shots

    def Open(self):
        return self.display.FindWindows(WARNING_CAPTION)

    def Read(self, shot):
        """Waits for one box, saves its picture and closes it with Enter. Returns its text on
        the Windows build, read by a Wine process of the tests (tests/recorder); Qt's box
        shows its text to no other program on X11, so there the text is the logic tests' to
        check (and the picture's)."""
        box = self.display.WaitForWindow(WARNING_CAPTION, BOX_TIMEOUT, alive=self.program.Running)
        rect = self.display.SettledGeometry(box)
        if self.build == "windows":  # the X window holds the box without Wine's frame
            rect = harness.Rect(rect.x - 3, rect.y - 22, rect.width + 6, rect.height + 25)
        self.display.SettledScreenshot(self.shots / f"{shot}-{self.build}.png", rect)
        text = None
        if self.build == "windows":
            text = harness.Run(["bash", "-c", 'source "$0"; qw_wine "$1"', str(harness.WINE_ENV),
                                str(self.boxText)], 30, env=self.display.env)
            if WARNING_CAPTION not in text:
                raise Failure(f"the box reader found no box: {text!r}")
            print(f"box {shot}:\n{text}", flush=True)
            # A click on the box gives Wine's desktop the X focus, and the box the Enter key.
            inside = self.display.Geometry(box)
            self.display.Click(inside.x + inside.width // 2, inside.y + 12)
        else:
            self.display.Focus(box)  # no window manager gives it the focus
        self.display.Key("Return")
        harness.WaitFor("the box to close", lambda: not self.Open(), 10)
        return text

    def ExpectNone(self, after):
        time.sleep(QUIET_SECONDS)
        if self.Open():
            raise Failure(f"a further box opened after {after}")


def Expect(text, parts, what):
    if text is None:
        return  # a box whose text cannot be read from outside
    missing = [part for part in parts if part not in text]
    if missing:
        raise Failure(f"{what} lacks {missing}: {text!r}")


class ReadOnlyMount:
    """The directory mounted read-only over itself, as a medium remounted read-only; even
    root cannot write there until it is undone."""

    def __init__(self, path):
        self.path = str(path)
        self.mounted = False

    def __enter__(self):
        harness.Run(["mount", "--bind", self.path, self.path], 10)
        self.mounted = True
        harness.Run(["mount", "-o", "remount,bind,ro", self.path], 10)
        probe = Path(self.path) / "probe"
        try:
            probe.write_bytes(b"")
        except OSError:
            return self
        probe.unlink()
        raise Failure(f"{self.path} is still writable after a read-only bind mount")

    def Undo(self):
        if self.mounted:
            harness.Run(["umount", self.path], 10)
            self.mounted = False

    def __exit__(self, *exc):
        if self.mounted:
            subprocess.run(["umount", "-l", self.path], capture_output=True, timeout=10)
            self.mounted = False


def Click(window, x, y):
    """A click where the mouse may be already: xdotool's --sync would wait for a move that
    never comes, so the mouse leaves first."""
    window.display._Tool("xdotool", "mousemove", "0", "0")
    window.Click(x, y)


def ClickCodeBox(window):
    Click(window, 152 + 90, 373 + 10)  # right of any text: the caret lands at the end


def FailedWrites(args, program, shots):
    runDir = program.runDir
    library = runDir.path / "lib.秘籍"
    settings = runDir.path / SETTINGS
    library.write_bytes(Ini("列表", ("键3秘籍", "A")))
    settings.write_bytes(Ini("通用选项", ("上次秘籍", "lib")))
    program.Start()
    window = MainWindow(program, args.build)
    boxes = Boxes(program, args.build, shots, args.box_text)

    window.SelectSlot(3)
    window.ClickCodeBox()
    window.display.Key("shift+b")
    WaitForKeys(library, {"键3秘籍": "AB"}, "the library while it can be written")
    writtenLibrary = library.read_bytes()
    writtenSettings = settings.read_bytes()

    with ReadOnlyMount(runDir.path) as mount:
        window.display.Key("shift+c")
        text = boxes.Read("write-failed-library")
        Expect(text, ["无法保存 “lib.秘籍”", "只读", str(runDir.path).split("/")[-1],
                      "改动仍保留在窗口中"], "the box of the library")
        # Every keystroke writes: no further box for the same file and cause.
        ClickCodeBox(window)
        window.display.Key("shift+d")
        boxes.ExpectNone("a second letter typed into the read-only library")

        Click(window, *SOUND_BOX)  # "自动发声" off: the settings file's turn
        text = boxes.Read("write-failed-settings")
        Expect(text, [f"无法保存 “{SETTINGS}”", "只读"], "the box of the settings")
        Click(window, *SOUND_BOX)
        Click(window, *SOUND_BOX)
        boxes.ExpectNone("the sound box clicked twice more")
        if library.read_bytes() != writtenLibrary or settings.read_bytes() != writtenSettings:
            raise Failure("a file changed on a read-only mount")
        mount.Undo()

    # Another row's edit writes the library: slot 3's letters typed meanwhile come with it.
    window.SelectSlot(4)
    ClickCodeBox(window)
    window.display.Key("shift+e")
    WaitForKeys(library, {"键3秘籍": "ABCD", "键4秘籍": "E"},
                "the library at the first change after the mount")
    Click(window, *NUMPAD_BOX)
    WaitForKeys(settings, {"执行时发声": "假", "小键盘": "假", "上次秘籍": "lib"},
                "the settings at the first change after the mount")
    boxes.ExpectNone("the writes that worked again")
    window.Close()
    print("failed writes: one box per file, nothing lost, written at the next change",
          flush=True)


class Holder:
    """Another program holding digits, started before ours."""

    def __init__(self, build, path, display, digits):
        if not Path(path).is_file():
            raise Failure(f"missing program {path}: build it first")
        if build == "windows":
            command = ["bash", "-c", 'source "$0"; qw_wine "$@"', str(harness.WINE_ENV), str(path)]
        else:
            command = [str(path)]
        self.process = subprocess.Popen(command + [str(d) for d in digits], env=display.env,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, start_new_session=True)
        line = self.process.stdout.readline().decode(errors="replace").strip()
        if line != "held":
            raise Failure(f"the holder of digits {digits} did not hold them: {line!r} "
                          f"{self.process.stderr.read1().decode(errors='replace')!r}")

    def Close(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait(timeout=10)


def HeldDigits(args, program, shots):
    runDir = program.runDir
    (runDir.path / "lib.秘籍").write_bytes(Ini("列表", ("键3秘籍", "ABC"), ("键5秘籍", "XYZ")))
    (runDir.path / SETTINGS).write_bytes(Ini(
        "通用选项", ("上次秘籍", "lib"), ("小键盘", "假"), ("执行时发声", "假")))
    holder = Holder(args.build, args.holder, program.display, [3, 7])
    session = recorder.Session(args.build, args.recorder, args.recorder)
    try:
        program.Start()
        boxes = Boxes(program, args.build, shots, args.box_text)
        text = boxes.Read("held-digits")
        Expect(text, ["数字键 3、7 已被其他程序占用", "其余数字键照常工作"], "the start box")
        if text and "小键盘" in text:
            raise Failure(f"the start box names the keypad, the main keyboard's digits are on: "
                          f"{text!r}")
        MainWindow(program, args.build)
        # Under Wine the recorder joins the program's running wineserver.
        harness.WineProgram.PreparePrefix = staticmethod(lambda: None)
        session.Start()
        start = len(session.Events())
        program.display.Key("5")
        session.EventsSince(start, 6)
        time.sleep(1.0)  # anything more would have come by now
        letters = {recorder_key: letter for letter in "ABCXYZ"
                   for recorder_key in (letter.lower(), str(ord(letter)))}
        typed = "".join(letters[e.key] for e in session.Events()[start:]
                        if e.press and e.key in letters)
        if typed != "XYZ":
            raise Failure(f"digit 5 typed {typed!r}, expected 'XYZ'")
        start = len(session.Events())
        program.display.Key("3")
        time.sleep(1.5)
        typed = [str(e) for e in session.Events()[start:] if e.key in letters]
        if typed:
            raise Failure(f"digit 3, held by another program, typed {typed}")
        boxes.ExpectNone("the digits pressed")
    finally:
        session.Close()
        holder.Close()
    print("held digits: named at start, digit 5 typed its code", flush=True)


def ForeignLocale(args, program, shots):
    if args.build != "windows":
        raise Failure("the foreign-locale scenario is the Windows build's under Wine")
    program.extraEnv["QW_WINE_LC_ALL"] = "C"
    program.Start()
    boxes = Boxes(program, args.build, shots, args.box_text)
    text = boxes.Read("foreign-locale")
    Expect(text, ["代码页", "LC_ALL=zh_CN.UTF-8"], "the start box")
    window = MainWindow(program, args.build)
    window.SelectSlot(0)
    window.ClickCodeBox()
    window.display.Key("shift+a")
    window.Click(*SOUND_BOX)
    boxes.ExpectNone("a slot and an option edited")
    window.Close()
    files = sorted(program.runDir.Files())
    if files != [program.runDir.program.name]:
        raise Failure(f"files made in a locale that cannot name them: {files}")
    print("foreign locale: one box at start, nothing else", flush=True)


SCENARIOS = {"failed-writes": FailedWrites, "held-digits": HeldDigits,
             "foreign-locale": ForeignLocale}


def Main():
    parser = harness.BuildArguments(__doc__, screenshots=True)
    parser.add_argument("--scenario", choices=sorted(SCENARIOS), required=True)
    parser.add_argument("--recorder")
    parser.add_argument("--holder")
    parser.add_argument("--box-text", help="the Windows build's box reader")
    args = parser.parse_args()
    if args.scenario == "held-digits" and not (args.recorder and args.holder):
        parser.error("held-digits needs --recorder and --holder")
    if args.build == "windows" and not args.box_text:
        parser.error("the Windows build needs --box-text")
    shots = harness.ScreenshotDirectory(args.screenshot_dir)
    harness.LimitRunTime(OVERALL_TIMEOUT)

    display = harness.BuildDisplay(args.build)
    runDir = harness.RunDirectory(args.program)
    program = harness.ProgramClass(args.build)(runDir, display)
    try:
        SCENARIOS[args.scenario](args, program, shots)
    except Failure as failure:
        harness.ReportFailure(f"{args.scenario}: {failure}", program, display,
                              shots / f"notices-{args.scenario}-{args.build}.failure.png")
        return 1
    finally:
        signal.alarm(0)
        program.Close()
        runDir.Remove()
    print(f"{args.scenario} checks passed", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(Main())
