#!/usr/bin/env python3
"""Key timing as a game would see it: types keys through each build's key sender into a
recorder window and prints, from the recorder's times of arrival, how far the holds and the
pauses between keys are from what was asked. The pause is made of 10 ms steps on deadlines,
as the typing makes it. Prints figures only; nothing is asserted.

Usage (from the source root; it starts its own X display):
  bench/key_timing.py [--linux BUILD_DIR] [--windows BUILD_DIR] [--hold MS] [--pause MS]
                      [--repeat N]
Defaults: build/linux and build/windows, 50 ms holds and pauses, 10 rounds of 10 keys.
"""

import argparse
import os
import statistics
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.dont_write_bytecode = True  # keep the source tree free of __pycache__
sys.path.insert(0, str(ROOT / "tests" / "recorder"))

KEYS = list(range(ord("A"), ord("A") + 10))


def Row(name, asked, errorsMs):
    if not errorsMs:
        return f"{name:<24} {asked:>6}  no events"
    return (f"{name:<24} {asked:>6} {len(errorsMs):>5} {statistics.mean(errorsMs):+8.2f} "
            f"{min(errorsMs):+8.2f} {statistics.median(errorsMs):+8.2f} {max(errorsMs):+8.2f}")


def Measure(build, recorderPath, senderPath, hold, pause, repeat):
    import recorder
    session = recorder.Session(build, recorderPath, senderPath)
    try:
        session.Start()
        start = session.Send(KEYS, hold, pause, repeat)
        events = session.EventsSince(start, 2 * len(KEYS) * repeat)
    finally:
        session.Close()
    holds, pauses = [], []
    for i, event in enumerate(events):
        if event.press and i + 1 < len(events) and not events[i + 1].press:
            holds.append((events[i + 1].timeUs - event.timeUs) / 1000 - hold)
        if not event.press and i + 1 < len(events) and events[i + 1].press:
            # The pause rounds up to whole 10 ms steps.
            asked = -(-pause // 10) * 10
            pauses.append((events[i + 1].timeUs - event.timeUs) / 1000 - asked)
    print(f"{build} build: {len(events)} events of {2 * len(KEYS) * repeat}")
    print(f"{'error in ms':<24} {'asked':>6} {'n':>5} {'mean':>8} {'min':>8} {'median':>8} "
          f"{'max':>8}")
    print(Row("hold (release - press)", hold, holds))
    print(Row("pause (press - release)", pause, pauses), flush=True)


def ClockBench(build, buildDir):
    """The clock benchmark of the same build, when it was built."""
    if build == "linux":
        program = buildDir / "bench" / "clock_bench"
        command = [str(program)]
    else:
        program = buildDir / "bench" / "clock_bench.exe"
        command = ["bash", "-c", 'source "$0"; qw_wine "$1"',
                   str(ROOT / "tests" / "support" / "wine-env.sh"), str(program)]
    if not program.exists():
        print(f"({program} not built: no clock figures)")
        return
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    print(f"{build} clock:")
    print(subprocess.run(command, env=env, capture_output=True, text=True,
                         timeout=120).stdout, flush=True)


def Main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--linux", default=str(ROOT / "build" / "linux"))
    parser.add_argument("--windows", default=str(ROOT / "build" / "windows"))
    parser.add_argument("--hold", type=int, default=50)
    parser.add_argument("--pause", type=int, default=50)
    parser.add_argument("--repeat", type=int, default=10)
    args = parser.parse_args()
    if not os.environ.get("DISPLAY") or os.environ.get("QW_KEY_TIMING_DISPLAY") != "1":
        # A private display, so that nothing else takes the keyboard focus meanwhile.
        env = dict(os.environ, QW_KEY_TIMING_DISPLAY="1")
        return subprocess.call(["bash", str(ROOT / "tests" / "support" / "with-xvfb.sh"),
                                sys.executable, __file__, *sys.argv[1:]], env=env)
    builds = [("linux", Path(args.linux), "x11_recorder", "send_keys"),
              ("windows", Path(args.windows), "win32_recorder.exe", "send_keys.exe")]
    for build, buildDir, recorderName, senderName in builds:
        recorderPath = buildDir / "tests" / "recorder" / recorderName
        senderPath = buildDir / "tests" / "keys" / senderName
        if not senderPath.exists():
            print(f"{build} build: {senderPath} not built, skipped\n")
            continue
        Measure(build, recorderPath, senderPath, args.hold, args.pause, args.repeat)
        ClockBench(build, buildDir)
    return 0


if __name__ == "__main__":
    sys.exit(Main())
