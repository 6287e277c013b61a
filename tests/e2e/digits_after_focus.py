#!/usr/bin/env python3
"""No digit press lost while other programs take the keyboard: the Linux build types a
slot's code each time a digit is pressed right after a new X client has mapped a window and
taken the focus (tests/e2e/focus_taker.cpp, a new client every round), 200 times with the
main keyboard's digits and 100 times with the keypad's, starting as soon as the program is
ready after its start; the pointer rests over the program's own window, and every other
client hands the focus back to the window under the pointer when it goes. Every round must
type the code, and the digit itself must never reach the client.

Usage (on an X display, e.g. under tests/support/with-xvfb.sh):
  digits_after_focus.py --program PATH --focus-taker PATH
"""

import argparse
import signal
import subprocess
import sys

sys.dont_write_bytecode = True  # keep the source tree free of __pycache__
import harness  # noqa: E402
from harness import Failure  # noqa: E402
from library_editing import CAPTION, Ini  # noqa: E402

CODE = "AB"
SETTINGS = "青梧键匣.ini"
OVERALL_TIMEOUT = 170


def Options(keypad):
    """No pause, 1 ms holds, no sounds: a round lasts as long as the new client takes."""
    return Ini("通用选项", ("上次秘籍", "lib"), ("启用发生器", "真"), ("执行时发声", "假"),
               ("小键盘", "真" if keypad else "假"), ("每个字母间歇", "0"),
               ("按下放开间歇", "1"), ("按下放开上限", "1"))


def Rounds(programPath, focusTaker, keypad, rounds):
    display = harness.XDisplay()
    runDir = harness.RunDirectory(programPath)
    program = harness.LinuxProgram(runDir, display)
    try:
        window = harness.StartReady(
            program, {"lib.秘籍": Ini("列表", ("键3秘籍", CODE)), SETTINGS: Options(keypad)},
            SETTINGS, CAPTION)
        area = display.Geometry(window)
        if keypad:
            harness.Run(["xdotool", "key", "Num_Lock"], 10, env=display.env)
        done = subprocess.run(
            [str(focusTaker), "--rounds", str(rounds), "--digit", "KP_3" if keypad else "3",
             "--expect", CODE.lower(), "--pointer-over",
             f"{area.x + area.width // 2},{area.y + area.height // 2}"],
            env=display.env, capture_output=True, text=True, timeout=OVERALL_TIMEOUT)
        lines = done.stdout.splitlines()
        lost = [line for line in lines if " lost" in line]
        summary = lines[-1] if lines else done.stderr.strip()
        firsts = [int(line.split()[-2]) for line in lines if "the first after" in line]
        kind = "keypad" if keypad else "main keyboard"
        if firsts:
            firsts.sort()
            print(f"{kind}: {summary}; first letter after the press: median "
                  f"{firsts[len(firsts) // 2] / 1000:.2f} ms, worst {firsts[-1] / 1000:.2f} ms",
                  flush=True)
        if done.returncode != 0 or lost:
            raise Failure(f"{kind}: {summary}\n" + "\n".join(lost[:20]))
    finally:
        if keypad:
            harness.Run(["xdotool", "key", "Num_Lock"], 10, env=display.env)
        program.Close()
        runDir.Remove()


def Main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--focus-taker", required=True)
    args = parser.parse_args()
    harness.LimitRunTime(OVERALL_TIMEOUT)
    try:
        Rounds(args.program, args.focus_taker, keypad=False, rounds=200)
        Rounds(args.program, args.focus_taker, keypad=True, rounds=100)
    except Failure as failure:
        print(f"FAIL: {failure}", flush=True)
        return 1
    finally:
        signal.alarm(0)
    print("every digit pressed after a new window took the focus typed its code", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(Main())
