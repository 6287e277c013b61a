#!/usr/bin/env python3
"""A long session of the Linux build: 500 keyboard layout switches and 200 codes typed, then
nothing waits unread on any of the program's X connections (the client end's receive queue
of each of its sockets to the X server, as `ss` shows it), and it keeps few of them.

Usage (on an X display, e.g. under tests/support/with-xvfb.sh):
  long_session.py --build linux --program PATH --recorder PATH
"""

import ctypes
import re
import subprocess
import sys
import time
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source tree free of __pycache__
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "recorder"))
import harness  # noqa: E402
import recorder  # noqa: E402
from harness import Failure  # noqa: E402
from library_editing import Ini, MainWindow  # noqa: E402

CODES = 200
SWITCHES = 500
IDLE_SWITCHES = 200  # of them, after the last code: nothing the program does reads them then
# A few notices may be on their way as the queues are read; an unread connection holds some
# 50 bytes for each switch.
MAX_WAITING = 2048
# Qt's own, the shared one, the key sender's and the hold watch's.
MAX_CONNECTIONS = 4
OVERALL_TIMEOUT = 100


class LayoutSwitcher:
    """Swaps the keysyms of the y and z keys (as us and de do) on a connection of its own: a
    change of the keyboard mapping, which the server tells every client of."""

    def __init__(self):
        self.x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XStringToKeysym.restype = ctypes.c_ulong
        self.x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XChangeKeyboardMapping.argtypes = [
            ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.POINTER(ctypes.c_ulong),
            ctypes.c_int]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.display = self.x11.XOpenDisplay(None)
        if not self.display:
            raise Failure("the layout switcher cannot open the display")
        self.keysyms = {c: (self.x11.XStringToKeysym(c.encode()),
                            self.x11.XStringToKeysym(c.upper().encode())) for c in "yz"}
        self.keycodes = {c: self.x11.XKeysymToKeycode(self.display, self.keysyms[c][0])
                         for c in "yz"}
        self.swapped = False
        self.count = 0

    def _Set(self, keycode, letter):
        syms = (ctypes.c_ulong * 2)(*self.keysyms[letter])
        self.x11.XChangeKeyboardMapping(self.display, keycode, 2, syms, 1)

    def Switch(self):
        self.swapped = not self.swapped
        self._Set(self.keycodes["y"], "z" if self.swapped else "y")
        self._Set(self.keycodes["z"], "y" if self.swapped else "z")
        self.x11.XSync(self.display, 0)
        self.count += 1

    def Close(self):
        if self.swapped:
            self.Switch()
        self.x11.XCloseDisplay(self.display)


def XConnectionQueues(pid):
    """The bytes waiting unread on each X connection of the process, by descriptor."""
    out = subprocess.run(["ss", "-x", "-a", "-p", "-n"], capture_output=True, timeout=10,
                         check=True).stdout.decode(errors="replace")
    server, ours = set(), {}
    for line in out.splitlines()[1:]:
        fields = line.split()
        if len(fields) < 8:
            continue
        recvQ, local, localInode, peerInode = fields[2], fields[4], fields[5], fields[7]
        if ".X11-unix/X" in local:
            server.add(localInode)
        else:
            descriptor = re.search(rf"pid={pid},fd=(\d+)", line)
            if descriptor:
                ours[f"fd {descriptor.group(1)}"] = (peerInode, int(recvQ))
    return {fd: waiting for fd, (peer, waiting) in ours.items() if peer in server}


def Scenario(program, session):
    runDir = program.runDir
    (runDir.path / "lib.秘籍").write_bytes(Ini("列表", ("键3秘籍", "A")))
    (runDir.path / "青梧键匣.ini").write_bytes(Ini(
        "通用选项", ("上次秘籍", "lib"), ("小键盘", "假"), ("执行时发声", "假"),
        ("每个字母间歇", "0"), ("按下放开间歇", "5"), ("按下放开上限", "10")))
    program.Start()
    display = MainWindow(program, "linux").display
    session.Start()
    pid = program.process.pid
    before = XConnectionQueues(pid)
    print(f"at start: {len(before)} X connections", flush=True)

    switcher = LayoutSwitcher()
    try:
        started = time.monotonic()
        between = (SWITCHES - IDLE_SWITCHES) // CODES
        for code in range(CODES):
            start = len(session.Events())
            display.Key("3")
            for _ in range(between):
                switcher.Switch()
            harness.WaitFor(f"code {code + 1} typed", lambda: len([
                e for e in session.Events()[start:] if e.key == "a"]) >= 2, 10,
                interval=0.01, alive=lambda: program.process.poll() is None)
        while switcher.count < SWITCHES:
            switcher.Switch()
        print(f"{CODES} codes and {switcher.count} layout switches in "
              f"{time.monotonic() - started:.1f} s", flush=True)
    finally:
        switcher.Close()
    # Qt fetches the whole keymap again after each switch: its own connection may take a few
    # seconds to catch up. A connection nobody reads stays full.
    queues = {}

    def Settled():
        nonlocal queues
        queues = XConnectionQueues(pid)
        return queues and max(queues.values()) <= MAX_WAITING

    try:
        harness.WaitFor("the X connections read", Settled, 20, interval=0.5)
    except Failure:
        raise Failure(f"bytes wait unread on the program's X connections after the session: "
                      f"{queues} (at most {MAX_WAITING} each expected)")
    print(f"after: {len(queues)} X connections, bytes waiting unread: {queues}", flush=True)
    if len(queues) > MAX_CONNECTIONS:
        raise Failure(f"the program keeps {len(queues)} X connections, more than "
                      f"{MAX_CONNECTIONS}")
    letters = [e for e in session.Events() if e.key == "a"]
    if len(letters) != 2 * CODES:
        raise Failure(f"{len(letters) // 2} letters typed for {CODES} codes")


def Main():
    args = harness.BuildArguments(__doc__, recorder=True).parse_args()
    harness.LimitRunTime(OVERALL_TIMEOUT)
    return recorder.RunWithRecorder(args, Scenario, "long session checks passed")


if __name__ == "__main__":
    sys.exit(Main())
