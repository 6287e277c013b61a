#!/usr/bin/env python3
"""Starts a real build and edits cheat libraries through its window with real X mouse and key
events, then checks the files the program wrote, byte for byte.

1. A first start in an empty folder leaves the settings file with exactly the seven general
   options at their defaults, and an empty default library "秘籍库1.秘籍".
2. A start in a folder with prepared libraries and a stored last library selects that library:
   selecting slot 3 and typing a letter appends it to the stored code; a lower-case letter is
   refused with a warning and changes nothing; "＋" creates the next library and writes the
   selected slot's empty values into it.
3. With the mouse only: a click on a library, a click straight on a slot row (the boxes come
   up enabled on that first click), typing a code, a click on the empty part of the library
   list (the library stays selected) and typing more are each stored at once.
4. Text pasted into the code box through its menu (right click, Paste) is held to the
   capital-letters rule: "hesoyamx" on the clipboard brings the warning and leaves the library
   file as it was; "HESOYAM" is stored.
5. A library holding UTF-8 text and stray 0xFF bytes (all twenty keys, so that selecting a row
   appends nothing) keeps every byte through clicks on all ten rows; a letter then typed into
   the code box is stored with the value as the box shows it.
6. A rename typed into the name box with the mouse and keys: a name that is taken tints the box
   and renames nothing, the next letter renames the library; a name Windows refuses ("?")
   tints it again, and a click on the slot list puts the library's name back (a letter typed
   next renames from there).

Usage (on an X display, e.g. under tests/support/with-xvfb.sh):
  library_editing.py --build linux|windows --program PATH --screenshot-dir DIR
"""

import re
import signal
import subprocess
import sys
from collections import Counter
import time

sys.dont_write_bytecode = True  # keep the source tree free of __pycache__
import harness  # noqa: E402
from harness import Failure  # noqa: E402

CAPTION = "松岚键宝 通用版 v2"
WARNING_CAPTION = "苏木："
SETTINGS = "青梧键匣.ini"
WINDOW_TIMEOUT = 30
FILE_TIMEOUT = 10
OVERALL_TIMEOUT = 150

# Where the Windows build's client area begins in its window under Wine: a 3-pixel frame and a
# 19-pixel caption above it (measured on a screenshot: the banner's first row).
WINDOWS_CLIENT_OFFSET = (3, 22)

# Where the Paste item of an edit box's menu is, from the point of the right click that
# opened it.
PASTE_ITEM = {"linux": (40, 100), "windows": (35, 74)}


def Gbk(text):
    return text.encode("gbk")


def Ini(section, *pairs):
    lines = [b"[" + Gbk(section) + b"]"]
    lines += [Gbk(key) + b"=" + Gbk(value) for key, value in pairs]
    return b"".join(line + b"\r\n" for line in lines)


DEFAULT_OPTIONS = [("启用发生器", "真"), ("执行时发声", "真"), ("小键盘", "真"),
                   ("每个字母间歇", "0"), ("按下放开间歇", "100"), ("起始值", "100"),
                   ("终止值", "300")]


class MainWindow:
    """The running program's main window, clicked at client coordinates of its layout."""

    def __init__(self, program, build):
        self.display = program.display
        self.build = build
        self.program = program
        self.window = self.display.WaitForWindow(CAPTION, WINDOW_TIMEOUT, alive=program.Running)
        self.rect = self.display.SettledGeometry(self.window)
        dx, dy = WINDOWS_CLIENT_OFFSET if build == "windows" else (0, 0)
        self.origin = (self.rect.x + dx, self.rect.y + dy)

    def Click(self, x, y):
        self.display.Click(self.origin[0] + x, self.origin[1] + y)
        if self.build == "linux":
            # Bare Xvfb has no window manager: give the window the input focus explicitly.
            self.display.Focus(self.window)

    def SelectSlot(self, row):
        """Clicks into the slot list, goes to its first row and steps down to `row` with the
        cursor keys, which does not depend on the height of the rows."""
        self.Click(112 + 60, 200 + 100)
        self.display.Key("Home", *(["Down"] * row))

    def ClickCodeBox(self):
        self.Click(152 + 90, 373 + 10)  # right of any text: the caret lands at the end

    def Screenshot(self, path):
        self.display.SettledScreenshot(path, self.rect)

    def Close(self):
        self.Click(249, 100)  # the banner: no control there
        self.display.Key("Escape")
        code = self.program.Wait(15)
        if code != 0:
            raise Failure(f"exit code {code} after Esc, expected 0")


def WaitForFile(runDir, name, expected, what):
    path = runDir.path / name

    def Matches():
        return path.is_file() and path.read_bytes() == expected

    try:
        harness.WaitFor(what, Matches, FILE_TIMEOUT)
    except Failure:
        actual = path.read_bytes() if path.is_file() else "<missing>"
        raise Failure(f"{what}: {name} holds {actual!r}, expected {expected!r}")


def WaitForKeys(runDir, name, prefix, values, what):
    """Waits until the file starts with the bytes `prefix` and its keys hold `values`; rows
    passed on the way to a slot write their own (empty) values after the prefix."""
    path = runDir.path / name

    def Values():
        data = path.read_bytes() if path.is_file() else b""
        found = dict(line.split(b"=", 1) for line in data.split(b"\r\n") if b"=" in line)
        return data, {key: found.get(Gbk(key), b"<none>").decode("gbk") for key in values}

    try:
        harness.WaitFor(what, lambda: (lambda d, v: d.startswith(prefix) and v == values)(
            *Values()), FILE_TIMEOUT)
    except Failure:
        raise Failure(f"{what}: {name} holds {Values()[0]!r}, expected keys {values} after "
                      f"{prefix!r}")


def FirstStart(build, program, shots):
    runDir = program.runDir
    program.Start()
    window = MainWindow(program, build)
    WaitForFile(runDir, SETTINGS, Ini("通用选项", *DEFAULT_OPTIONS), "the settings of a first start")
    WaitForFile(runDir, "秘籍库1.秘籍", b"", "the default library")
    window.Screenshot(shots / f"first-start-{build}.png")
    window.Close()
    files = sorted(runDir.Files())
    expected = sorted([runDir.program.name, SETTINGS, "秘籍库1.秘籍"])
    if files != expected:
        raise Failure(f"files after a first start: {files}, expected {expected}")
    print("first start: settings and default library as expected", flush=True)


def PreparedStart(build, program, shots):
    runDir = program.runDir
    library = Ini("列表", ("键0秘籍", "IDDQD"), ("键3秘籍", "IDKFA"), ("键3作用", "全部钥匙"))
    (runDir.path / "其他.秘籍").write_bytes(Ini("列表", ("键3秘籍", "OTHER")))
    (runDir.path / "我的.秘籍").write_bytes(library)
    (runDir.path / SETTINGS).write_bytes(Ini("通用选项", ("上次秘籍", "我的")))
    program.Start()
    window = MainWindow(program, build)

    window.SelectSlot(3)
    window.ClickCodeBox()
    window.display.Key("shift+b")
    typed = {"键0秘籍": "IDDQD", "键3秘籍": "IDKFAB", "键3作用": "全部钥匙", "键9秘籍": "<none>"}
    WaitForKeys(runDir, "我的.秘籍", Ini("列表", ("键0秘籍", "IDDQD")), typed,
                "the library after typing B into slot 3")
    typedBytes = (runDir.path / "我的.秘籍").read_bytes()

    window.display.Key("b")
    box = window.display.WaitForWindow(WARNING_CAPTION, 10, alive=program.Running)
    window.Screenshot(shots / f"capital-letters-warning-{build}.png")
    window.display.Key("Return")
    harness.WaitFor("the warning to close", lambda: not window.display.FindWindows(WARNING_CAPTION),
                    10)
    del box
    WaitForFile(runDir, "我的.秘籍", typedBytes, "the library after a refused lower-case letter")

    window.Click(68 + 7, 376 + 7)  # "＋"
    WaitForFile(runDir, "秘籍库1.秘籍", Ini("列表", ("键3秘籍", ""), ("键3作用", "")),
                "the new library with slot 3 selected")
    options = Ini("通用选项", ("上次秘籍", "秘籍库1"), *DEFAULT_OPTIONS)
    WaitForFile(runDir, SETTINGS, options, "the settings naming the new library last")
    window.Screenshot(shots / f"new-library-{build}.png")
    window.Close()
    if (runDir.path / "其他.秘籍").read_bytes() != Ini("列表", ("键3秘籍", "OTHER")):
        raise Failure("a library that was never selected was written")
    print("prepared start: selection, typing, warning and new library as expected", flush=True)


def PixelColumn(display, x, y, height):
    """The colours ("#RRGGBB") of a one-pixel column of the screen, from the top down."""
    # Eight bits a channel: a 16-bit build of ImageMagick would write #RRRRGGGGBBBB.
    text = harness.Run(["import", "-window", "root", "-crop", f"1x{height}+{x}+{y}", "+repage",
                        "-depth", "8", "txt:-"], 20, env=display.env)
    colours = {}
    for line in text.splitlines():
        found = re.match(r"0,(\d+):.*?(#[0-9A-Fa-f]{6})", line)
        if found:
            colours[int(found.group(1))] = found.group(2)
    return [colours.get(row) for row in range(height)]


def SlotRowCentres(window, scale=1.0):
    """The rows as `MeasureSlotRows` reads them twice alike: a list still being painted (a
    loaded machine) shows fewer lines, and the last row found would not be the last."""
    rows = MeasureSlotRows(window, scale)
    for _ in range(20):
        time.sleep(0.2)
        again = MeasureSlotRows(window, scale)
        if again == rows:
            return rows
        rows = again
    raise Failure(f"the slot list's rows kept changing: {rows}")


def MeasureSlotRows(window, scale=1.0):
    """Client points at the middle of the slot list's visible rows, read from its grid lines.

    The rows' height and the header's differ between the builds (the fonts and the list view
    differ), so they are measured on the screen: down a pixel column through the empty right
    part of the code column, the list's background is broken by the header at the top and
    then only by the one-pixel grid lines between the rows, down to the last whole row.
    `scale` is the window's DPI over 96, for a window drawn larger."""
    x, top, height = (round(v * scale) for v in (112 + 2 + 30 + 130, 200, 168))
    colours = PixelColumn(window.display, window.origin[0] + x, window.origin[1] + top, height)
    background = Counter(colours).most_common(1)[0][0]
    runs = []  # [first, last] rows of pixels that are not background
    for y, colour in enumerate(colours):
        if colour == background:
            continue
        if runs and runs[-1][1] == y - 1:
            runs[-1][1] = y
        else:
            runs.append([y, y])
    # The header ends with the first run below the frame: the header itself where it is
    # shaded (Qt), its bottom line where it is plain (Wine).
    header = next((run for run in runs if run[1] >= 8), None)
    if header is None:
        raise Failure(f"no header found in the slot list's pixels: {runs}")
    bounds = [header[1]]
    for first, last in runs[runs.index(header) + 1:]:
        if last - first > 2:
            break  # a scroll bar or the frame below the rows
        if first - bounds[-1] >= 4:  # a line just under the header is the header's edge
            bounds.append(first)
    bands = list(zip(bounds, bounds[1:]))
    pitch = Counter(below - above for above, below in bands).most_common(1)[0][0]
    rows = []
    for above, below in bands:  # the rows end where a band is not a whole row
        if abs(below - above - pitch) > 1:
            break
        rows.append((x, top + (above + below) // 2))
    if len(rows) < 4:
        raise Failure(f"no even rows in the slot list's pixels: lines at {bounds}")
    return rows


def MouseOnlyEditing(build, program, shots):
    runDir = program.runDir
    def Slot3(code, effect="", *more):
        return Ini("列表", ("键0秘籍", "IDDQD"), ("键3秘籍", code), ("键3作用", effect), *more)

    loaded = Ini("列表", ("键0秘籍", "IDDQD"))
    (runDir.path / "甲.秘籍").write_bytes(loaded)
    (runDir.path / SETTINGS).write_bytes(Ini("通用选项", ("上次秘籍", "无此库")))
    program.Start()
    window = MainWindow(program, build)

    window.Click(40, 200 + 7)  # the library list's only item
    WaitForFile(runDir, SETTINGS, Ini("通用选项", ("上次秘籍", "甲"), *DEFAULT_OPTIONS),
                "the settings naming the clicked library")
    WaitForFile(runDir, "甲.秘籍", loaded, "the library once loaded")

    rows = SlotRowCentres(window)
    window.Click(*rows[3])
    WaitForFile(runDir, "甲.秘籍", Slot3(""), "the library after a first click on slot 3")
    window.ClickCodeBox()
    window.display.Key("shift+x", "shift+y")
    WaitForFile(runDir, "甲.秘籍", Slot3("XY"), "the library after typing XY into slot 3")
    window.Screenshot(shots / f"mouse-only-editing-{build}.png")

    window.Click(55, 200 + 150)  # the library list below its only item
    WaitForFile(runDir, "甲.秘籍", Slot3("XY"), "the library after a click beside its item")
    window.ClickCodeBox()
    window.display.Key("shift+z")
    WaitForFile(runDir, "甲.秘籍", Slot3("XYZ"),
                "the library after typing Z once the library list was clicked beside its item")

    window.Click(293 + 150, 373 + 10)  # the effect box, right of its text
    window.display.Key("f", "l", "y")
    WaitForFile(runDir, "甲.秘籍", Slot3("XYZ", "fly"), "the library after typing an effect")
    window.Click(*rows[5])
    slot5 = Slot3("XYZ", "fly", ("键5秘籍", ""), ("键5作用", ""))
    WaitForFile(runDir, "甲.秘籍", slot5, "the library after a click on slot 5")
    # Below the last row, the slot list's empty part: the boxes are emptied and what is then
    # typed is stored nowhere.
    pitch = rows[-1][1] - rows[-2][1]
    window.Click(rows[-1][0], min(rows[-1][1] + pitch, 200 + 168 - 4))
    window.ClickCodeBox()
    window.display.Key("shift+q")
    window.Click(*rows[3])
    WaitForFile(runDir, "甲.秘籍", slot5,
                "the library after a click on the slot list's empty part, Q typed, and slot 3")
    window.Close()
    print("mouse only: library, slot rows, both boxes and the empty parts of both lists as "
          "expected", flush=True)


def AllSlots(codes, effects):
    """A library file holding all twenty keys in the order the program would write them."""
    lines = [b"[" + Gbk("列表") + b"]"]
    for d in range(10):
        lines.append(Gbk(f"键{d}秘籍") + b"=" + codes[d])
        lines.append(Gbk(f"键{d}作用") + b"=" + effects[d])
    return b"".join(line + b"\r\n" for line in lines)


class Clipboard:
    """Text on the X clipboard, as copying it in another program leaves it: xclip serves it
    until closed. Wine takes the X clipboard into its own."""

    def __init__(self, display, text):
        self.process = subprocess.Popen(
            ["xclip", "-quiet", "-selection", "clipboard", "-i"], stdin=subprocess.PIPE,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=display.env,
            start_new_session=True)
        self.process.stdin.write(text.encode("utf-8"))
        self.process.stdin.close()
        harness.WaitFor(f"{text!r} on the clipboard", lambda: self._Holds(display, text), 10)

    @staticmethod
    def _Holds(display, text):
        try:
            return harness.Run(["xclip", "-o", "-selection", "clipboard"], 5,
                               env=display.env) == text
        except Failure:
            return False  # nobody serves the clipboard yet

    def Close(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait(timeout=10)


def PasteWithTheMenu(window):
    """A right click behind the code box's text opens its menu; a click chooses Paste."""
    window.ClickCodeBox()  # the caret goes behind the text
    # Not where the mouse is: xdotool's --sync would wait for a move that never comes.
    x, y = window.origin[0] + 152 + 88, window.origin[1] + 373 + 10
    window.display.Click(x, y, button=3)
    time.sleep(0.5)  # the menu opens at the mouse
    dx, dy = PASTE_ITEM[window.build]
    window.display.Click(x + dx, y + dy)


def PasteIntoTheCodeBox(build, program, shots):
    runDir = program.runDir
    codes = [b""] * 10
    effects = [b""] * 10
    codes[3], effects[3] = b"IDKFA", Gbk("全部钥匙")
    library = AllSlots(codes, effects)
    (runDir.path / "我的.秘籍").write_bytes(library)
    (runDir.path / SETTINGS).write_bytes(Ini("通用选项", ("上次秘籍", "我的")))
    program.Start()
    window = MainWindow(program, build)
    window.SelectSlot(3)

    clipboard = Clipboard(window.display, "hesoyamx")
    try:
        PasteWithTheMenu(window)
        window.display.WaitForWindow(WARNING_CAPTION, 10, alive=program.Running)
        window.Screenshot(shots / f"paste-refused-{build}.png")
        window.display.Key("Return")
        harness.WaitFor("the warning to close",
                        lambda: not window.display.FindWindows(WARNING_CAPTION), 10)
    finally:
        clipboard.Close()
    time.sleep(0.5)  # a write of the refused text would have come by now
    stored = (runDir.path / "我的.秘籍").read_bytes()
    if stored != library:
        raise Failure(f"a refused paste changed the library: {stored!r}")

    clipboard = Clipboard(window.display, "HESOYAM")
    try:
        PasteWithTheMenu(window)
        codes[3] = b"IDKFAHESOYAM"
        WaitForFile(runDir, "我的.秘籍", AllSlots(codes, effects),
                    "the library after pasting capital letters")
    finally:
        clipboard.Close()
    if window.display.FindWindows(WARNING_CAPTION):
        raise Failure("pasting capital letters brought a warning")
    window.Close()
    print("paste into the code box: refused with a warning, capitals stored", flush=True)


def ClickSlotRow(window, row):
    """A click on the middle of the row. The rows are measured on the screen once, before any
    row is selected (a selected row's highlight would hide its grid lines)."""
    if not hasattr(window, "slotRows"):
        window.slotRows = SlotRowCentres(window)
    if row >= len(window.slotRows):
        raise Failure(f"slot row {row} is not shown: {len(window.slotRows)} rows are visible")
    window.Click(*window.slotRows[row])


def Utf8(text):
    return text.encode("utf-8")


def BytesNobodyEdited(build, program, shots):
    runDir = program.runDir
    # As another editor may leave a library: UTF-8 without a byte-order mark (a Chinese
    # character followed by ASCII or standing last is no GBK), and stray 0xFF bytes.
    codes = [b"IDDQD", b"HESOYAM\xff", b"CODE", b"", b"\xffAB", b"X", b"BAGUVIX", b"", b"ROCKET",
             b"AB\xff"]
    effects = [Utf8("无敌 mode"), Utf8("中"), Utf8("金钱 +1000"), b"\xff", Utf8("飞行"), b"plain",
               Utf8("全部武器 all"), b"", Utf8("生命") + b"\xff", Utf8("一")]
    library = AllSlots(codes, effects)
    (runDir.path / "odd.秘籍").write_bytes(library)
    (runDir.path / SETTINGS).write_bytes(Ini("通用选项", ("上次秘籍", "odd")))
    program.Start()
    window = MainWindow(program, build)
    path = runDir.path / "odd.秘籍"
    for row in range(10):
        ClickSlotRow(window, row)
        time.sleep(0.2)
        if path.read_bytes() != library:
            raise Failure(f"a click on row {row} changed the library: {path.read_bytes()!r}")
    window.Screenshot(shots / f"bytes-nobody-edited-{build}.png")

    # Up and back down to row 9 with the cursor keys; its code shows "AB?" (0xFF is no
    # character), and a typed Z is stored with it as shown.
    window.display.Key("Up", "Down")
    time.sleep(0.3)
    if path.read_bytes() != library:
        raise Failure(f"the cursor keys changed the library: {path.read_bytes()!r}")
    window.ClickCodeBox()
    window.display.Key("shift+z")
    codes[9] = b"AB?Z"
    WaitForFile(runDir, "odd.秘籍", AllSlots(codes, effects), "the library after typing Z into row 9")
    window.Close()
    print("bytes nobody edited: unchanged through clicks on all ten rows; an edit stored as shown",
          flush=True)


NAME_BOX = (0 + 56, 373 + 10)  # right of any text: the caret lands at the end
WARNING_TINT = "#FFD6D6"


def NameBoxColour(window):
    """The colour of the name box inside its frame, right of its text."""
    x, y = window.origin[0] + 45, window.origin[1] + NAME_BOX[1]
    return PixelColumn(window.display, x, y, 1)[0].upper()


def WaitForTint(window, tinted, what):
    try:
        harness.WaitFor(what, lambda: (NameBoxColour(window) == WARNING_TINT) == tinted,
                        FILE_TIMEOUT)
    except Failure:
        raise Failure(f"{what}: the name box shows {NameBoxColour(window)}")


def ClickNameBox(window):
    """Clicks into the name box, then moves the mouse off it: its tooltip would cover it."""
    window.Click(*NAME_BOX)
    window.display.MoveMouse(window.origin[0] + 249, window.origin[1] + 60)  # the banner


def RefusedRename(build, program, shots):
    runDir = program.runDir
    (runDir.path / "x.秘籍").write_bytes(Ini("列表", ("键0秘籍", "X")))
    (runDir.path / "xy.秘籍").write_bytes(Ini("列表", ("键0秘籍", "XY")))
    (runDir.path / SETTINGS).write_bytes(Ini("通用选项", ("上次秘籍", "x")))
    program.Start()
    window = MainWindow(program, build)
    WaitForTint(window, False, "the name box of a started program")

    ClickNameBox(window)
    window.display.Key("y")
    WaitForTint(window, True, "the name box holding a name that is taken")
    window.Screenshot(shots / f"refused-rename-{build}.png")
    if sorted(runDir.Files()) != sorted([runDir.program.name, SETTINGS, "x.秘籍", "xy.秘籍"]):
        raise Failure(f"files after a refused rename: {sorted(runDir.Files())}")
    if window.display.FindWindows(WARNING_CAPTION):
        raise Failure("a refused rename opened a message box")

    window.display.Key("z")
    WaitForFile(runDir, "xyz.秘籍", Ini("列表", ("键0秘籍", "X")), "the library renamed to xyz")
    WaitForTint(window, False, "the name box naming the library again")

    window.display.Key("question")
    WaitForTint(window, True, "the name box holding a name Windows refuses")
    window.Click(112 + 60, 200 + 100)  # the slot list: the name box loses the focus
    WaitForTint(window, False, "the name box left with a refused name")
    ClickNameBox(window)
    window.display.Key("w")
    # The click on the slot list selected a row, whose empty values were written.
    WaitForKeys(runDir, "xyzw.秘籍", Ini("列表", ("键0秘籍", "X")), {"键0秘籍": "X"},
                "the library renamed from the name put back")
    window.Close()
    files = sorted(runDir.Files())
    if files != sorted([runDir.program.name, SETTINGS, "xy.秘籍", "xyzw.秘籍"]):
        raise Failure(f"files after the renames: {files}")
    print("refused rename: tinted, put back, renamed from there", flush=True)


def Main():
    args = harness.BuildArguments(__doc__, screenshots=True).parse_args()
    shots = harness.ScreenshotDirectory(args.screenshot_dir)
    harness.LimitRunTime(OVERALL_TIMEOUT)

    failed = []
    display = harness.BuildDisplay(args.build)
    for scenario in (FirstStart, PreparedStart, MouseOnlyEditing, PasteIntoTheCodeBox,
                     BytesNobodyEdited, RefusedRename):
        runDir = harness.RunDirectory(args.program)
        program = harness.ProgramClass(args.build)(runDir, display)
        try:
            scenario(args.build, program, shots)
        except Failure as failure:
            failed.append(f"{scenario.__name__}: {failure}")
            harness.ReportFailure(f"{scenario.__name__}: {failure}", program, display,
                                  shots / f"{scenario.__name__}-{args.build}.failure.png")
        finally:
            program.Close()
            runDir.Remove()
    signal.alarm(0)
    if failed:
        print(f"{len(failed)} scenario(s) failed", flush=True)
        return 1
    print("library editing checks passed", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(Main())
