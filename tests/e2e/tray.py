#!/usr/bin/env python3
"""The notification icon and one running copy per folder, on a real build, driven with real X
mouse events.

Linux (trayer as the tray host, started here and ended by its process id):
1. The icon docks in trayer, named after its tip "青梧键匣"; a left click hides the main window
   and the next shows it again.
2. trayer ended and started again: the icon docks in the new tray.
3. A right click asks before ending; OK (Return) ends the program with exit code 0.

Windows (Wine's virtual desktop draws a taskbar with the notification area at its right end):
4. The icon shows there; a left click hides the main window and the next shows it again; a
   right click asks before ending, and OK (Return) ends the program with exit code 0.

Both builds:
5. "隐藏到托盘" hides the main window; a second start in the same folder shows it again and
   ends with exit code 0 without changing a file; a start in another folder keeps running.

Linux without any notification area (the display runs no window manager either: a stand-in
answers the request to minimise as a window manager would):
6. "隐藏到托盘" minimises the main window instead of hiding it, and the window can be restored;
   once trayer starts, the icon docks there and "隐藏到托盘" hides the window.

Linux with a StatusNotifierItem watcher (KDE, GNOME's AppIndicator extension) on a private
session bus, and no XEmbed tray:
7. The icon registers as an item whose tool tip carries "青梧键匣"; Activate (the host's left
   click) hides and shows the main window, and so does "隐藏到托盘" with Activate;
   SecondaryActivate (middle click) does nothing; ContextMenu (the right click of a host, as
   the item offers no menu of its own) asks before ending, and OK ends the program with exit
   code 0 and the item leaves the bus.

Usage (on an X display, e.g. under tests/support/with-xvfb.sh):
  tray.py --build linux|windows --program PATH --screenshot-dir DIR
          [--sni-watcher PATH --iconify-stand-in PATH]   (Linux)
"""

import copy
import os
import queue
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source tree free of __pycache__
import harness  # noqa: E402
from harness import Failure  # noqa: E402

CAPTION = "松岚键宝 通用版 v2"
TIP = "青梧键匣"
BOX_CAPTION = "苏木："
WINDOW_TIMEOUT = 30
CLOSE_TIMEOUT = 10
OVERALL_TIMEOUT = 230
DOUBLE_CLICK_GAP = 0.8
WINE_TRAY_SLOT = 24  # the right end of Wine's taskbar, where its one icon sits

MAIN_CLIENT = (498, 478)
HIDE_LINK = harness.Rect(435, 450, 61, 20)
TRAYER = ["trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel", "--width",
          "200", "--heighttype", "pixel", "--height", "28", "--SetDockType", "false",
          "--SetPartialStrut", "false"]


class Trayer:
    """The tray host, in its own process group, ended by its id."""

    def __init__(self, display):
        self.display = display
        self.process = subprocess.Popen(TRAYER, env=display.env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                        start_new_session=True)

    def Panel(self):
        panels = [w for w, name, _ in self.display.Windows() if name == "panel"]
        return panels[0] if panels else None

    def WaitForPanel(self):
        return harness.WaitFor("trayer's panel", self.Panel, WINDOW_TIMEOUT, interval=0.2,
                               alive=lambda: self.process.poll() is None)

    def Stop(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait(timeout=10)


def DockedIcons(display, panel):
    """Windows named after the tip anywhere inside trayer's panel."""
    found = []
    for line in harness.Run(["xwininfo", "-id", str(panel), "-tree"], 10,
                            env=display.env).splitlines():
        if f'"{TIP}"' in line:
            found.append(int(line.split()[0], 16))
    return found


def Centre(display, window):
    rect = display.Geometry(window)
    return rect.x + rect.width // 2, rect.y + rect.height // 2


class Running:
    """One program started in a run directory, with its main window found."""

    def __init__(self, build, runDir, display):
        programClass = harness.ProgramClass(build)
        self.program = programClass(runDir, display)
        self.display = display
        self.program.Start()
        self.main = display.WaitForWindow(CAPTION, WINDOW_TIMEOUT, alive=self.program.Running)
        rect = display.SettledGeometry(self.main)
        # The Linux X window is the client area; under Wine it is the whole window.
        edge = (rect.width - MAIN_CLIENT[0]) // 2
        self.origin = (rect.x + edge, rect.y + rect.height - MAIN_CLIENT[1] - edge)

    def MainShown(self):
        # By caption: Qt may give a window a new X window when it is shown again.
        return bool(self.display.FindWindows(CAPTION))

    def WaitShown(self, shown, what):
        harness.WaitFor(what, lambda: self.MainShown() == shown, CLOSE_TIMEOUT,
                        alive=self.program.Running)

    def Click(self, rect, dx=0):
        """Clicks `dx` pixels right of the rectangle's centre: `xdotool mousemove --sync` waits
        for ever when the pointer is there already."""
        self.display.Click(self.origin[0] + rect.x + rect.width // 2 + dx,
                           self.origin[1] + rect.y + rect.height // 2)

    def HideToTray(self):
        self.Click(HIDE_LINK)
        self.WaitShown(False, "the main window to hide after 隐藏到托盘")


def CheckTrayIcon(display, runDir, checks):
    trayer = Trayer(display)
    running = None
    try:
        panel = trayer.WaitForPanel()
        running = Running("linux", runDir, display)
        icons = harness.WaitFor("the icon docked in trayer, named after its tip",
                                lambda: DockedIcons(display, panel), WINDOW_TIMEOUT,
                                interval=0.2, alive=running.program.Running)
        checks.Expect(len(icons) == 1, f"{len(icons)} icons docked")
        x, y = Centre(display, icons[0])
        display.Click(x, y)
        running.WaitShown(False, "a left click on the icon to hide the main window")
        # Later than a double click, which (as on Windows) toggles only once; and aside, as
        # xdotool skips a move to where the pointer already is.
        time.sleep(DOUBLE_CLICK_GAP)
        display.Click(x + 2, y)
        running.WaitShown(True, "a second left click on the icon to show the main window")

        trayer.Stop()
        harness.WaitFor("the icon to leave with trayer", lambda: not display.FindWindows(TIP),
                        CLOSE_TIMEOUT, alive=running.program.Running)
        trayer = Trayer(display)
        panel = trayer.WaitForPanel()
        icons = harness.WaitFor("the icon docked again in the new trayer",
                                lambda: DockedIcons(display, panel), WINDOW_TIMEOUT,
                                interval=0.2, alive=running.program.Running)
        checks.Expect(len(icons) == 1, f"{len(icons)} icons docked after trayer came back")

        x, y = Centre(display, icons[0])
        display.Click(x, y, button=3)
        box = display.WaitForWindow(BOX_CAPTION, WINDOW_TIMEOUT, alive=running.program.Running)
        display.Focus(box)
        display.Key("Return")
        code = running.program.Wait(CLOSE_TIMEOUT)
        checks.Expect(code == 0, f"exit code {code} after OK in the exit prompt, expected 0")
        checks.Expect(not DockedIcons(display, panel), "the icon stayed after the program ended")
    finally:
        if running:
            harness.PrintProgramOutput(running.program)
            running.program.Close()
        trayer.Stop()


class Helper:
    """A program of the tests in its own process group, its output read line by line; ended
    by its id."""

    def __init__(self, command, env, ready):
        self.process = subprocess.Popen(command, env=env, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                        text=True, start_new_session=True)
        self.lines = queue.Queue()
        threading.Thread(target=self._Read, daemon=True).start()
        self.readyLine = self.WaitForLine(ready, f"start of {Path(command[0]).name}")

    def _Read(self):
        for line in self.process.stdout:
            self.lines.put(line.rstrip("\n"))

    def WaitForLine(self, match, what, timeout=WINDOW_TIMEOUT):
        deadline = time.monotonic() + timeout
        while True:
            try:
                line = self.lines.get(timeout=max(0.0, deadline - time.monotonic()))
            except queue.Empty:
                raise Failure(f"no {what} within {timeout} s")
            if match(line):
                return line

    def Send(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def Stop(self):
        if self.process.poll() is None:
            try:
                os.killpg(self.process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        self.process.wait(timeout=10)


def Iconic(window):
    return lambda line: line == f"iconic {window}"


def CheckWithoutTray(display, runDir, checks, standInPath):
    """No notification area at start: "隐藏到托盘" minimises; a tray host started later takes
    the icon, and hiding hides."""
    standIn = Helper([standInPath], display.env, lambda line: line == "ready")
    running = None
    trayer = None
    try:
        running = Running("linux", runDir, display)
        main = running.main
        running.Click(HIDE_LINK, dx=-5)  # HideToTray clicks the centre later
        standIn.WaitForLine(Iconic(main), "request to minimise the main window after "
                            "隐藏到托盘 without a notification area")
        checks.Expect(running.program.Running(), "the program ended after 隐藏到托盘")
        standIn.Send(f"restore {main}")
        standIn.WaitForLine(lambda line: line == f"normal {main}", "restored window")
        running.WaitShown(True, "the minimised main window to come back")

        trayer = Trayer(display)
        panel = trayer.WaitForPanel()
        icons = harness.WaitFor("the icon docked in trayer, started after the program",
                                lambda: DockedIcons(display, panel), WINDOW_TIMEOUT,
                                interval=0.2, alive=running.program.Running)
        checks.Expect(len(icons) == 1, f"{len(icons)} icons docked")
        running.HideToTray()
        # Had the window asked to be minimised, the stand-in would have taken it off the
        # screen as well, and said so by now.
        asked = []
        while not standIn.lines.empty():
            asked.append(standIn.lines.get())
        checks.Expect(not asked, f"隐藏到托盘 minimised the window with the icon docked: {asked}")
        x, y = Centre(display, icons[0])
        display.Click(x, y)
        running.WaitShown(True, "a left click on the icon to show the main window")
    finally:
        if running:
            running.program.Close()
        if trayer:
            trayer.Stop()
        standIn.Stop()


ITEM_INTERFACE = "org.kde.StatusNotifierItem"
MENU_INTERFACE = "com.canonical.dbusmenu"
EXIT_ITEM = "退出"


class StatusNotifierHost:
    """A private session bus with a StatusNotifierItem watcher on it."""

    def __init__(self, watcherPath, env):
        self.dir = Path(tempfile.mkdtemp(prefix="qw-e2e-bus-"))
        self.bus = Helper(["dbus-daemon", "--session", "--nofork", "--print-address=1",
                           f"--address=unix:path={self.dir / 'bus'}"], env,
                          lambda line: line.startswith("unix:"))
        self.env = dict(env, DBUS_SESSION_BUS_ADDRESS=self.bus.readyLine)
        self.watcher = None
        self.watcher = Helper([watcherPath], self.env, lambda line: line == "watching")

    def Property(self, service, path, name):
        return harness.Run(["dbus-send", "--session", "--print-reply", f"--dest={service}", path,
                            "org.freedesktop.DBus.Properties.Get", f"string:{ITEM_INTERFACE}",
                            f"string:{name}"], 10, env=self.env)

    def _CallCommand(self, service, path, method):
        # A call sent without waiting for its reply (NO_REPLY_EXPECTED) is dropped by Qt's item;
        # hosts wait for the reply.
        return ["dbus-send", "--session", "--print-reply", f"--dest={service}", path,
                f"{ITEM_INTERFACE}.{method}", "int32:0", "int32:0"]

    def Call(self, service, path, method):
        harness.Run(self._CallCommand(service, path, method), 10, env=self.env)

    def CallAnsweredLater(self, service, path, method):
        """A call whose reply comes only once a modal prompt has closed; its process is
        returned to be reaped."""
        return subprocess.Popen(self._CallCommand(service, path, method), env=self.env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                start_new_session=True)

    def MenuItem(self, service, menu, label):
        """The id of the item of the item's exported menu (com.canonical.dbusmenu) with this
        label: the last id the layout names before the label."""
        layout = harness.Run(["dbus-send", "--session", "--print-reply", f"--dest={service}",
                              menu, f"{MENU_INTERFACE}.GetLayout", "int32:0", "int32:-1",
                              "array:string:"], 10, env=self.env)
        at = layout.find(f'"{label}"')
        ids = re.findall(r"int32 (-?\d+)", layout[:at]) if at >= 0 else []
        return int(ids[-1]) if ids else None

    def ClickMenuItemAnsweredLater(self, service, menu, item):
        return subprocess.Popen(["dbus-send", "--session", "--print-reply", f"--dest={service}",
                                 menu, f"{MENU_INTERFACE}.Event", f"int32:{item}",
                                 "string:clicked", "variant:int32:0", "uint32:0"], env=self.env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                start_new_session=True)

    def Stop(self):
        if self.watcher:
            self.watcher.Stop()
        self.bus.Stop()
        shutil.rmtree(self.dir, ignore_errors=True)


def CheckStatusNotifierItem(display, runDir, checks, watcherPath):
    host = StatusNotifierHost(watcherPath, display.env)
    running = None
    try:
        onBus = copy.copy(display)  # the program's environment names the private bus
        onBus.env = host.env
        running = Running("linux", runDir, onBus)
        registered = host.watcher.WaitForLine(lambda line: line.startswith("item "),
                                              "the icon to register with the watcher")
        _, service, path = registered.split()
        tip = host.Property(service, path, "ToolTip")
        checks.Expect(f'"{TIP}"' in tip, f"the item's tool tip lacks {TIP}: {tip.strip()}")
        checks.Expect(not display.FindWindows(TIP), "an XEmbed icon beside the item")

        host.Call(service, path, "Activate")
        running.WaitShown(False, "Activate on the item to hide the main window")
        host.Call(service, path, "Activate")
        running.WaitShown(True, "a second Activate on the item to show the main window")
        running.HideToTray()
        host.Call(service, path, "Activate")
        running.WaitShown(True, "Activate to show the main window hidden by 隐藏到托盘")

        # Hosts that show the item's menu on a right click (GNOME's AppIndicator extension)
        # reach the exit prompt through its one item; Cancel keeps the program.
        menu = re.search(r'object path "([^"]+)"', host.Property(service, path, "Menu"))
        menuPath = menu.group(1) if menu else "/NO_DBUSMENU"
        checks.Expect(menuPath != "/NO_DBUSMENU", "the item exports no menu")
        item = host.MenuItem(service, menuPath, EXIT_ITEM) if menuPath != "/NO_DBUSMENU" else None
        checks.Expect(item is not None, f"the item's menu has no {EXIT_ITEM!r} entry")
        if item is not None:
            click = host.ClickMenuItemAnsweredLater(service, menuPath, item)
            try:
                box = display.WaitForWindow(BOX_CAPTION, WINDOW_TIMEOUT,
                                            alive=running.program.Running)
                display.Focus(box)
                display.Key("Escape")
                harness.WaitFor("the exit prompt to close",
                                lambda: not display.FindWindows(BOX_CAPTION), CLOSE_TIMEOUT)
            finally:
                click.wait(timeout=10)
            checks.Expect(running.program.Running(), "Cancel in the exit prompt ended the program")

        host.Call(service, path, "SecondaryActivate")
        time.sleep(DOUBLE_CLICK_GAP)
        checks.Expect(running.MainShown() and not display.FindWindows(BOX_CAPTION),
                      "SecondaryActivate changed something")

        # The item answers the right click once its prompt is closed.
        call = host.CallAnsweredLater(service, path, "ContextMenu")
        try:
            box = display.WaitForWindow(BOX_CAPTION, WINDOW_TIMEOUT,
                                        alive=running.program.Running)
            display.Focus(box)
            display.Key("Return")
            code = running.program.Wait(CLOSE_TIMEOUT)
        finally:
            if call.poll() is None:
                call.kill()
            call.wait(timeout=10)
        checks.Expect(code == 0, f"exit code {code} after OK in the exit prompt, expected 0")
        host.watcher.WaitForLine(lambda line: line == f"gone {service}",
                                 "the item to leave the bus with the program")
    finally:
        if running:
            running.program.Close()
        host.Stop()


def WineTrayIconSpot(display, main):
    """Where Wine's taskbar shows the first notification icon: the right end of the bar along
    the bottom of the virtual desktop."""
    desktop = display.Geometry(harness.WineDesktop(display, main))
    bars = [rect for _, _, rect in display.Windows()
            if rect.width == desktop.width and 16 <= rect.height <= 40
            and rect.y + rect.height == desktop.y + desktop.height]
    if not bars:
        return None
    bar = bars[0]
    return harness.Rect(bar.x + bar.width - WINE_TRAY_SLOT, bar.y, WINE_TRAY_SLOT, bar.height)


def CheckWineTrayIcon(display, runDir, checks, shots):
    running = Running("windows", runDir, display)
    try:
        spot = harness.WaitFor("the taskbar of Wine's desktop",
                               lambda: WineTrayIconSpot(display, running.main), WINDOW_TIMEOUT,
                               interval=0.3, alive=running.program.Running)
        shot = shots / "tray-icon-windows.png"

        def IconDrawn():
            display.Screenshot(shot, spot)
            return display.ColourCount(shot) > 4

        harness.WaitFor("the icon in Wine's notification area", IconDrawn, WINDOW_TIMEOUT,
                        interval=0.3, alive=running.program.Running)
        x, y = spot.x + spot.width // 2, spot.y + spot.height // 2
        display.Click(x, y)
        running.WaitShown(False, "a left click on the icon to hide the main window")
        time.sleep(DOUBLE_CLICK_GAP)
        display.Click(x + 1, y)
        running.WaitShown(True, "a second left click on the icon to show the main window")
        time.sleep(DOUBLE_CLICK_GAP)
        display.Click(x, y, button=3)
        display.WaitForWindow(BOX_CAPTION, WINDOW_TIMEOUT, alive=running.program.Running)
        display.Key("Return")
        code = running.program.Wait(CLOSE_TIMEOUT)
        checks.Expect(code == 0, f"exit code {code} after OK in the exit prompt, expected 0")
    finally:
        running.program.Close()


def CheckOneCopyPerFolder(build, display, runDir, program, checks):
    # On Linux the icon needs a tray for "隐藏到托盘" to hide the window.
    trayer = Trayer(display) if build == "linux" else None
    if trayer:
        trayer.WaitForPanel()
    first = Running(build, runDir, display)
    others = []
    try:
        first.HideToTray()
        files = runDir.Files()
        programClass = harness.ProgramClass(build)
        second = programClass(runDir, display)
        others.append(second)
        second.Start()
        code = second.Wait(WINDOW_TIMEOUT)
        checks.Expect(code == 0, f"the second start in the folder ended with {code}, expected 0")
        first.WaitShown(True, "the second start to show the hidden main window")
        checks.Expect(runDir.Files() == files, "the second start changed the folder's files")
        checks.Expect(len(display.FindWindows(CAPTION)) == 1, "two main windows on the screen")

        elsewhere = harness.RunDirectory(program)
        try:
            other = programClass(elsewhere, display)
            others.append(other)
            other.Start()
            harness.WaitFor("a main window for the copy in another folder",
                            lambda: len(display.FindWindows(CAPTION)) == 2, WINDOW_TIMEOUT,
                            interval=0.2, alive=other.Running)
            checks.Expect(other.Running() and first.program.Running(),
                          "a copy in another folder did not run beside the first")
        finally:
            other.Stop()
            elsewhere.Remove()
    finally:
        for started in others:
            started.Stop()
        first.program.Close()
        for started in others:
            started.Close()
        if trayer:
            trayer.Stop()


def Main():
    parser = harness.BuildArguments(__doc__, screenshots=True)
    parser.add_argument("--sni-watcher", help="Linux: the StatusNotifierItem watcher")
    parser.add_argument("--iconify-stand-in", help="Linux: answers requests to minimise")
    args = parser.parse_args()
    if args.build == "linux" and not (args.sni_watcher and args.iconify_stand_in):
        parser.error("the Linux build needs --sni-watcher and --iconify-stand-in")
    harness.LimitRunTime(OVERALL_TIMEOUT)

    shots = harness.ScreenshotDirectory(args.screenshot_dir)
    checks = harness.Checks()
    display = harness.XDisplay()
    # A desktop's own session bus may hold a StatusNotifierItem watcher, which Qt would choose
    # over the XEmbed tray: only the bus of this run is ever named.
    display.env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    if args.build == "windows":
        harness.WineProgram.PreparePrefix()
    scenarios = [("one copy per folder",
                  lambda runDir: CheckOneCopyPerFolder(args.build, display, runDir, args.program,
                                                       checks))]
    if args.build == "linux":
        scenarios[0:0] = [
            ("tray icon", lambda runDir: CheckTrayIcon(display, runDir, checks)),
            ("no notification area",
             lambda runDir: CheckWithoutTray(display, runDir, checks, args.iconify_stand_in)),
            ("StatusNotifierItem",
             lambda runDir: CheckStatusNotifierItem(display, runDir, checks, args.sni_watcher)),
        ]
    else:
        scenarios.insert(0, ("tray icon",
                             lambda runDir: CheckWineTrayIcon(display, runDir, checks, shots)))
    for name, scenario in scenarios:
        runDir = harness.RunDirectory(args.program)
        try:
            scenario(runDir)
        except (Failure, subprocess.SubprocessError) as failure:
            checks.Expect(False, f"{name}: {failure}")
        finally:
            runDir.Remove()
    signal.alarm(0)
    if checks.failed:
        print(f"{len(checks.failed)} check(s) failed", flush=True)
        return 1
    print("tray checks passed", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(Main())
