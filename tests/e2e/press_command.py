#!/usr/bin/env python3
"""Runs `qingwu --press N` (the same executable, from the same folder) beside a running copy
of a real build while a recorder window has the keyboard focus: the running copy types slot
N's code into the recorder and the command exits 0; with no copy running the command says so
in one line and exits 1, and a bad N in one line with exit 2; with the enable box cleared
nothing is typed and the command still exits 0. On Linux a connection that stays silent
holds up no press, and, run as root, a request from another user's process reaches the
socket and is ignored.

Usage (on an X display, e.g. under tests/support/with-xvfb.sh):
  press_command.py --build linux|windows --program PATH --recorder PATH
"""

import os
import socket
import subprocess
import sys
import time
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source tree free of __pycache__
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "recorder"))
import harness  # noqa: E402
import recorder  # noqa: E402
from cheat_typing import CheckCode, ClearEnableBox, DigitName, StartWithCodes, TypedLetters  # noqa: E402,E501
from harness import Failure  # noqa: E402

OVERALL_TIMEOUT = 170
COMMAND_TIMEOUT = 60  # a first Wine start in the prefix is slow; the command itself is not
QUIET_S = 1.5  # anything typed for a press would have come by now

# A process of another user knocks on the running copy's socket with a press of digit 3 and
# prints what came back: "accepted" and the answer (its bytes, b'' for a hang-up), or "refused"
# when no one listens under the name.
KNOCK = r"""
import socket, sys
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.settimeout(5)
try:
    s.connect(b"\0" + sys.argv[1].encode())
except OSError as error:
    print("refused", error)
    sys.exit(0)
try:
    s.sendall(b"P3")
    print("accepted", s.recv(1))
except socket.timeout:
    print("accepted", "no answer")
except OSError as error:  # hung up on at once
    print("accepted", "closed", type(error).__name__)
"""


def PressCommand(build, program, digit, env):
    """Runs the program's `--press digit` as a player's shortcut would: (exit code, stdout
    lines, stderr)."""
    if build == "windows":
        command = ["bash", "-c", 'source "$0"; qw_wine "$1" --press "$2"', str(harness.WINE_ENV),
                   str(program.runDir.program), digit]
    else:
        command = [str(program.runDir.program), "--press", digit]
    done = subprocess.run(command, cwd=program.runDir.path, env=env, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=COMMAND_TIMEOUT)
    # The Windows build writes GBK where its output is not a console.
    lines = done.stdout.decode("gbk" if build == "windows" else "utf-8", errors="replace")
    lines = lines.splitlines()
    print(f"--press {digit}: exit {done.returncode}, output {lines}", flush=True)
    return done.returncode, lines, done.stderr.decode(errors="replace")


def CommandEnvironment(build, display):
    env = dict(display.env)
    if build == "linux":
        # The command opens no window: it needs no display.
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
    return env


def ExpectOneLine(result, exitCode, what):
    code, lines, errors = result
    if code != exitCode or len(lines) != 1 or not lines[0].strip():
        raise Failure(f"{what}: exit {code} with {lines!r}, expected exit {exitCode} and one line")
    if errors.strip() and "wine" not in errors.lower():
        raise Failure(f"{what}: wrote to standard error too: {errors!r}")


def InstanceKey(runDirectory):
    """The 64-bit FNV-1a of the run directory's bytes, as 16 hex digits."""
    value = 0xcbf29ce484222325
    for byte in runDirectory.encode():
        value = ((value ^ byte) * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    return f"{value:016x}"


def PressAndCheckCode(build, program, session, env, digit, code):
    """Runs `--press digit`, which must exit 0, and checks that `code` was typed; returns the
    recorder's events since."""
    start = len(session.Events())
    exitCode, lines, _ = PressCommand(build, program, digit, env)
    if exitCode != 0:
        raise Failure(f"--press {digit} beside the running copy: exit {exitCode}, {lines!r}")
    session.EventsSince(start, 2 * len(code))
    time.sleep(QUIET_S)
    events = session.Events()[start:]
    CheckCode(build, events, code)
    return events


def SocketName(program, uid):
    """The abstract socket name of the copy running from the program's folder for `uid`."""
    return f"qingwu-keycase-{uid}-{InstanceKey(os.path.realpath(program.runDir.path))}"


def CheckSilentPeerStallsNothing(build, program, session, env):
    """A connection that sends nothing and stays open keeps no later press waiting."""
    if build != "linux":
        return
    silent = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        silent.connect(b"\0" + SocketName(program, os.geteuid()).encode())
        PressAndCheckCode(build, program, session, env, "5", "XYZ")
    finally:
        silent.close()
    print("a silent connection held open kept no press waiting", flush=True)


def CheckOtherUserIgnored(build, program, session):
    if build != "linux":
        return
    if os.geteuid() != 0:
        print("SKIPPED (not counted as passed): a request from another user needs root to "
              "run a process as user nobody", flush=True)
        return
    name = SocketName(program, 0)
    start = len(session.Events())
    done = subprocess.run(["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups",
                           sys.executable, "-c", KNOCK, name], capture_output=True, timeout=30,
                          cwd="/")
    answer = done.stdout.decode(errors="replace").strip()
    if not answer.startswith("accepted"):
        raise Failure(f"user nobody did not reach the socket {name!r}: {answer!r} "
                      f"{done.stderr.decode(errors='replace')!r}")
    if answer != "accepted b''" and not answer.startswith("accepted closed"):
        raise Failure(f"the running copy answered another user's request: {answer!r}")
    time.sleep(QUIET_S)
    letters, _ = TypedLetters(build, session.Events()[start:])
    if letters:
        raise Failure(f"another user's request typed {[str(e) for e in letters]}")
    print("a press request from user nobody was ignored", flush=True)


def Scenario(build, program, session):
    display = program.display
    env = CommandEnvironment(build, display)
    ExpectOneLine(PressCommand(build, program, "3", env), 1, "with no copy running")
    ExpectOneLine(PressCommand(build, program, "12", env), 2, "with a bad digit")
    if sorted(program.runDir.Files()) != [program.runDir.program.name]:
        raise Failure(f"the command changed the folder: {program.runDir.Files()}")

    window = StartWithCodes(build, program, session)  # slot 3 holds ABCD

    events = PressAndCheckCode(build, program, session, env, "3", "ABCD")
    if any(e.key == DigitName(build, 3) for e in events):
        raise Failure(f"a digit reached the focused window: {[str(e) for e in events]}")
    if not program.Running():
        raise Failure("the running copy ended")
    print("--press 3 typed slot 3 into the focused window", flush=True)

    CheckSilentPeerStallsNothing(build, program, session, env)
    CheckOtherUserIgnored(build, program, session)

    ClearEnableBox(window, program.runDir)
    session.TakeFocus()
    start = len(session.Events())
    code, lines, _ = PressCommand(build, program, "3", env)
    if code != 0:
        raise Failure(f"--press 3 with the enable box cleared: exit {code}, {lines!r}")
    time.sleep(QUIET_S)
    events = session.Events()[start:]
    if events:
        raise Failure(f"with the enable box cleared the recorder saw {[str(e) for e in events]}")
    print("with the enable box cleared, --press 3 typed nothing and exited 0", flush=True)


def Main():
    args = harness.BuildArguments(__doc__, recorder=True).parse_args()
    harness.LimitRunTime(OVERALL_TIMEOUT)
    return recorder.RunWithRecorder(
        args, lambda program, session: Scenario(args.build, program, session),
        "press command checks passed")


if __name__ == "__main__":
    sys.exit(Main())
