#!/usr/bin/env python3
"""The typing of a real program as a game would see it: a 30-letter code in slot 3, a real
digit press (an X key event) while a recorder window has the focus, and, from the recorder's
times of arrival, how far the holds and the letter pauses are from what was asked, and how long
the digit press takes to become the first letter's press. The same figures for `xdotool type
--delay` follow as a reference. Prints figures only; nothing is asserted.

The press-to-first-letter latency is measured in the recorder's own clock: one xdotool command
sends a probe key that the recorder receives and, right after it, the digit; the latency is the
first letter's arrival minus the probe's (an upper bound: it includes the probe's own release).

Usage (from the source root; it starts its own X display):
  bench/typing_timing.py [--linux BUILD_DIR] [--windows BUILD_DIR] [--rounds N]
"""

import argparse
import os
import statistics
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.dont_write_bytecode = True  # keep the source tree free of __pycache__
sys.path.insert(0, str(ROOT / "tests" / "recorder"))
sys.path.insert(0, str(ROOT / "tests" / "e2e"))

CODE = "QWERTYUIOPASDFGHJKLZXCVBNMQWER"  # 30 letters
HOLD_MS = 100  # both hold boxes, so every hold is asked to be exactly this
PAUSE_MS = 60  # fixed letter pause
XDOTOOL_DELAY_MS = 60
PROBE_KEY = "F12"


def Row(name, values):
    if not values:
        return f"{name:<34} no events"
    return (f"{name:<34} {len(values):>4} {statistics.mean(values):+8.2f} "
            f"{statistics.mean(abs(v) for v in values):8.2f} {max(values, key=abs):+8.2f}")


def Header(title):
    print(title)
    print(f"{'ms':<34} {'n':>4} {'mean':>8} {'mean|e|':>8} {'worst':>8}")


def Letters(build, events):
    names = {(c.lower() if build == "linux" else str(ord(c))) for c in CODE}
    return [e for e in events if e.key in names]


def Timing(letters, hold, pause):
    """Hold and pause errors against what was asked."""
    holds, pauses = [], []
    for i in range(0, len(letters) - 1, 2):
        if letters[i].press and not letters[i + 1].press:
            holds.append((letters[i + 1].timeUs - letters[i].timeUs) / 1000 - hold)
    for i in range(1, len(letters) - 1, 2):
        if not letters[i].press and letters[i + 1].press:
            pauses.append((letters[i + 1].timeUs - letters[i].timeUs) / 1000 - pause)
    return holds, pauses


def MeasureProgram(build, buildDir, rounds):
    import harness
    import recorder
    from library_editing import MainWindow, Ini
    exe = buildDir / ("qingwu.exe" if build == "windows" else "qingwu")
    recorderPath = buildDir / "tests" / "recorder" / (
        "win32_recorder.exe" if build == "windows" else "x11_recorder")
    if not exe.exists() or not recorderPath.exists():
        print(f"{build} build: {exe} or its recorder not built, skipped\n")
        return None
    display = harness.XDisplay()
    if build == "windows":
        harness.WineProgram.PreparePrefix()
    runDir = harness.RunDirectory(exe)
    program = (harness.WineProgram if build == "windows" else harness.LinuxProgram)(runDir, display)
    session = recorder.Session(build, recorderPath, recorderPath)
    holds, pauses, latencies = [], [], []
    try:
        (runDir.path / "lib.秘籍").write_bytes(Ini("列表", ("键3秘籍", CODE)))
        (runDir.path / "青梧键匣.ini").write_bytes(Ini(
            "通用选项", ("上次秘籍", "lib"), ("小键盘", "假"), ("执行时发声", "假"),
            ("每个字母间歇", "2"), ("按下放开间歇", str(HOLD_MS)), ("起始值", str(PAUSE_MS))))
        program.Start()
        window = MainWindow(program, build)
        # Type the upper hold bound into the release box as a player does, with the hotkeys
        # off meanwhile, or the digits would be taken as hotkeys.
        window.Click(5 + 8, 450 + 10)
        window.Click(435 + 10, 412 + 10)  # the text, left of the spinner buttons
        display.Key("End", *(["BackSpace"] * 5), *str(HOLD_MS))
        window.Click(5 + 8, 450 + 10)
        harness.WineProgram.PreparePrefix = staticmethod(lambda: None)  # join the running server
        session.Start()
        probeName = PROBE_KEY if build == "linux" else "123"
        for _ in range(rounds):
            start = len(session.Events())
            harness.Run(["xdotool", "key", "--delay", "0", PROBE_KEY, "3"], 10, env=display.env)
            events = session.EventsSince(start, 2 * len(CODE) + 3)
            letters = Letters(build, events)
            probe = next((e for e in events if e.key == probeName and e.press), None)
            if probe and letters:
                latencies.append((letters[0].timeUs - probe.timeUs) / 1000)
            h, p = Timing(letters, HOLD_MS, -(-PAUSE_MS // 10) * 10)
            holds += h
            pauses += p
            time.sleep(0.5)
    finally:
        session.Close()
        program.Close()
        runDir.Remove()
    return holds, pauses, latencies


def MeasureXdotool(build, buildDir):
    import harness
    import recorder
    recorderPath = buildDir / "tests" / "recorder" / "x11_recorder"
    if not recorderPath.exists():
        return None
    session = recorder.Session("linux", recorderPath, recorderPath)
    try:
        session.Start()
        start = len(session.Events())
        harness.Run(["xdotool", "type", "--delay", str(XDOTOOL_DELAY_MS), CODE.lower()], 60,
                    env=harness.XDisplay().env)
        events = session.EventsSince(start, 2 * len(CODE))
    finally:
        session.Close()
    letters = Letters("linux", events)
    presses = [e for e in letters if e.press]
    gaps = [(presses[i + 1].timeUs - presses[i].timeUs) / 1000 - XDOTOOL_DELAY_MS
            for i in range(len(presses) - 1)]
    holds = [(letters[i + 1].timeUs - letters[i].timeUs) / 1000
             for i in range(0, len(letters) - 1, 2) if letters[i].press]
    return gaps, holds


def Main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--linux", default=str(ROOT / "build" / "linux"))
    parser.add_argument("--windows", default=str(ROOT / "build" / "windows"))
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    if os.environ.get("QW_TYPING_TIMING_DISPLAY") != "1":
        # A private display, so that nothing else takes the keyboard focus meanwhile.
        env = dict(os.environ, QW_TYPING_TIMING_DISPLAY="1")
        return subprocess.call(["bash", str(ROOT / "tests" / "support" / "with-xvfb.sh"),
                                sys.executable, __file__, *sys.argv[1:]], env=env)
    print(f"A {len(CODE)}-letter code, {HOLD_MS} ms holds, fixed {PAUSE_MS} ms pauses, "
          f"{args.rounds} rounds; errors are seen minus asked\n")
    for build, buildDir in (("linux", Path(args.linux)), ("windows", Path(args.windows))):
        result = MeasureProgram(build, buildDir, args.rounds)
        if result is None:
            continue
        holds, pauses, latencies = result
        Header(f"{build} build")
        print(Row("hold error", holds))
        print(Row("pause error", pauses))
        print(Row("digit press to first letter", latencies), flush=True)
        print()
    result = MeasureXdotool("linux", Path(args.linux))
    if result:
        gaps, holds = result
        Header(f"xdotool type --delay {XDOTOOL_DELAY_MS} (reference)")
        print(Row("press-to-press error vs delay", gaps))
        print(Row("hold (absolute, nothing asked)", holds), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(Main())
