#!/usr/bin/env python3
"""Prints how long the Linux program takes from its start (exec) to its main window being
mapped, the median of several starts on one private X display, and what its key guardian
costs by then: CPU time and memory, as the kernel counts them for the guardian's process.
Run it on a quiet machine; each start is a fresh portable copy in a folder of its own.

Usage: bench/startup.py [--runs N] [program ...]   (default: build/linux/qingwu, 10 runs)
Without DISPLAY it runs itself on a private Xvfb (tests/support/with-xvfb.sh).
"""

import argparse
import ctypes
import os
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
GUARDIAN_NAME = "qingwu-guardian"
MAP_NOTIFY = 19
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
WINDOW_TIMEOUT_S = 20


class XMapEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong),
                ("window", ctypes.c_ulong), ("override_redirect", ctypes.c_int)]


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xmap", XMapEvent), ("pad", ctypes.c_long * 24)]


class MapWatch:
    """The display's root window, watched for windows being mapped on it; the open connection
    also keeps the server from resetting between starts."""

    def __init__(self):
        x11 = self.x11 = ctypes.CDLL("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        for name in ("XDefaultRootWindow", "XSelectInput", "XPending", "XNextEvent", "XSync",
                     "XConnectionNumber"):
            getattr(x11, name).argtypes = [ctypes.c_void_p] + {
                "XSelectInput": [ctypes.c_ulong, ctypes.c_long],
                "XNextEvent": [ctypes.POINTER(XEvent)], "XSync": [ctypes.c_int]}.get(name, [])
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.display = x11.XOpenDisplay(None)
        if not self.display:
            sys.exit("startup.py: cannot open the X display")
        x11.XSelectInput(self.display, x11.XDefaultRootWindow(self.display),
                         SUBSTRUCTURE_NOTIFY_MASK)
        x11.XSync(self.display, 0)
        self.fd = x11.XConnectionNumber(self.display)

    def Drain(self):
        event = XEvent()
        while self.x11.XPending(self.display):
            self.x11.XNextEvent(self.display, ctypes.byref(event))

    def WaitForMap(self, deadline):
        """When the next top-level window (not a menu or tooltip) was mapped, or None."""
        event = XEvent()
        while True:
            while self.x11.XPending(self.display):
                self.x11.XNextEvent(self.display, ctypes.byref(event))
                if event.type == MAP_NOTIFY and not event.xmap.override_redirect:
                    return time.monotonic()
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            select.select([self.fd], [], [], left)


def CpuNs(pid):
    """Time on a CPU of all the process's threads, in nanoseconds."""
    total = 0
    for task in Path(f"/proc/{pid}/task").iterdir():
        total += int((task / "schedstat").read_text().split()[0])
    return total


def Memory(pid):
    """(peak resident, resident, proportional share, private) in KiB."""
    status = dict(line.split(":", 1)
                  for line in Path(f"/proc/{pid}/status").read_text().splitlines())
    rollup = {}
    for line in Path(f"/proc/{pid}/smaps_rollup").read_text().splitlines()[1:]:
        name, value = line.split(":", 1)
        rollup[name] = int(value.split()[0])
    kib = lambda text: int(text.split()[0])  # noqa: E731
    return (kib(status["VmHWM"]), kib(status["VmRSS"]), rollup["Pss"],
            rollup["Private_Clean"] + rollup["Private_Dirty"])


def Guardian(pid):
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            status = (entry / "status").read_text()
        except OSError:
            continue
        fields = dict(line.split(":\t", 1) for line in status.splitlines() if ":\t" in line)
        if fields.get("Name") == GUARDIAN_NAME and fields.get("PPid") == str(pid):
            return int(entry.name)
    return None


def StartOnce(program, watch):
    folder = Path(tempfile.mkdtemp(prefix="qw-startup-"))
    try:
        copy = folder / program.name
        shutil.copy2(program, copy)
        runtime = folder / "xdg"
        runtime.mkdir(mode=0o700)
        env = dict(os.environ, HOME=str(folder), XDG_DATA_HOME=str(folder / "data"),
                   XDG_RUNTIME_DIR=str(runtime), QT_QPA_PLATFORM="xcb")
        watch.Drain()
        started = time.monotonic()
        process = subprocess.Popen([str(copy)], env=env, cwd=folder, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            mapped = watch.WaitForMap(started + WINDOW_TIMEOUT_S)
            if mapped is None:
                sys.exit(f"startup.py: {program} showed no window in {WINDOW_TIMEOUT_S} s")
            time.sleep(0.5)  # whatever the guardian does at the start is done by now
            programCpu = CpuNs(process.pid)
            guardian = Guardian(process.pid)
            guardianCpu = CpuNs(guardian) if guardian else None
            memory = Memory(guardian) if guardian else None
        finally:
            process.send_signal(signal.SIGTERM)
            process.wait(timeout=15)
        return (mapped - started) * 1000, programCpu / 1e6, guardianCpu, memory
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def Measure(program, runs, watch):
    StartOnce(program, watch)  # the first start reads the libraries from disk: not counted
    results = [StartOnce(program, watch) for _ in range(runs)]
    median = lambda values: statistics.median(values)  # noqa: E731
    print(f"== {program} ({runs} starts)")
    shown = [r[0] for r in results]
    print(f"{'start to main window mapped (ms)':40} median {median(shown):7.1f}  "
          f"min {min(shown):7.1f}  max {max(shown):7.1f}")
    cpu = median([r[1] for r in results])
    print(f"{'program CPU time 0.5 s after (ms)':40} median {cpu:7.1f}")
    guarded = [r for r in results if r[2] is not None]
    if not guarded:
        print("no key guardian found")
        return
    cpu = median([r[2] / 1e6 for r in guarded])
    print(f"{'guardian CPU time 0.5 s after (ms)':40} median {cpu:7.2f}")
    for index, what in enumerate(("peak resident", "resident", "proportional (PSS)",
                                  "private (USS)")):
        print(f"{'guardian ' + what + ' (KiB)':40} median "
              f"{median([r[3][index] for r in guarded]):7.0f}")


def Main():
    if not os.environ.get("DISPLAY"):
        os.execvp("bash", ["bash", str(ROOT / "tests/support/with-xvfb.sh"), sys.executable,
                           *sys.argv])
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("programs", nargs="*", default=[str(ROOT / "build/linux/qingwu")])
    args = parser.parse_args()
    watch = MapWatch()
    for program in args.programs:
        Measure(Path(program).resolve(), args.runs, watch)
    return 0


if __name__ == "__main__":
    sys.exit(Main())
