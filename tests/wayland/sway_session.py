"""A headless sway with XWayland for a test, and the virtual keyboards of its seat.

sway refuses to run as root: run by root, it runs as a plain user of the tests (made here
when missing), with a runtime directory of its own, and lets root's X clients in with xhost.
Run by anyone else, it runs as that user. Every process started here is ended by its id.
"""

import os
import pwd
import select
import shutil
import signal
import subprocess
import tempfile
import time
from pathlib import Path

import harness
from harness import Failure

TEST_USER = "qw-wayland"
START_TIMEOUT = 30
ANSWER_TIMEOUT = 20


def _TestUser():
    """The plain user sway runs as: the caller itself, or when root the tests' own user."""
    if os.geteuid() != 0:
        return pwd.getpwuid(os.geteuid())
    try:
        return pwd.getpwnam(TEST_USER)
    except KeyError:
        useradd = shutil.which("useradd") or "/usr/sbin/useradd"
        harness.Run([useradd, "--system", "--no-create-home", "--home-dir", "/nonexistent",
                     "--shell", "/usr/sbin/nologin", TEST_USER], 30)
        return pwd.getpwnam(TEST_USER)


class Sway:
    """One headless sway; DISPLAY of XWayland and the Wayland socket once Start returns."""

    def __init__(self, extraConfig=""):
        self.extraConfig = extraConfig  # more lines of sway's configuration
        self.user = _TestUser()
        self.dir = Path(tempfile.mkdtemp(prefix="qw-sway-"))
        os.chown(self.dir, self.user.pw_uid, self.user.pw_gid)
        self.process = None
        self.display = None
        self.waylandDisplay = None

    def _Config(self, sessionFile):
        # sway runs the exec lines once XWayland's display is known: the display lets root in
        # (its server only admits its own user) and then its name is written down.
        admit = "xhost +si:localuser:root >/dev/null && " if os.geteuid() == 0 else ""
        return ("xwayland enable\n" + self.extraConfig +
                f"exec {admit}echo \"$DISPLAY $WAYLAND_DISPLAY\" > {sessionFile}.new"
                f" && mv {sessionFile}.new {sessionFile}\n")

    def Start(self):
        if shutil.which("sway") is None or shutil.which("Xwayland") is None:
            raise Failure("sway or Xwayland is missing: run scripts/install-deps.sh")
        # X servers put their sockets here; a fresh machine may not have the folder yet.
        sockets = Path("/tmp/.X11-unix")
        if not sockets.exists():
            sockets.mkdir(mode=0o1777)
            sockets.chmod(0o1777)
        session = self.dir / "session"
        config = self.dir / "config"
        config.write_text(self._Config(session))
        env = {"PATH": "/usr/local/bin:/usr/bin:/bin", "HOME": str(self.dir),
               "XDG_RUNTIME_DIR": str(self.dir), "WLR_BACKENDS": "headless",
               "WLR_LIBINPUT_NO_DEVICES": "1", "WLR_RENDERER": "pixman", "LC_ALL": "C.UTF-8"}
        asUser = {}
        if os.geteuid() == 0:
            asUser = dict(user=self.user.pw_uid, group=self.user.pw_gid, extra_groups=[])
        with open(self.dir / "sway.log", "wb") as log:
            self.process = subprocess.Popen(["sway", "-c", str(config)], cwd=self.dir, env=env,
                                            stdin=subprocess.DEVNULL, stdout=log,
                                            stderr=subprocess.STDOUT, start_new_session=True,
                                            **asUser)
        text = harness.WaitFor("sway's XWayland display", lambda: session.exists()
                               and session.read_text().strip(), START_TIMEOUT,
                               alive=lambda: self.process.poll() is None)
        self.display, self.waylandDisplay = text.split()

    def Log(self):
        path = self.dir / "sway.log"
        return path.read_text(errors="replace") if path.exists() else ""

    def Command(self, *args):
        """Runs a sway command through its IPC socket (swaymsg); returns swaymsg's output."""
        sockets = list(self.dir.glob("sway-ipc.*.sock"))
        if not sockets:
            raise Failure("sway has no IPC socket")
        return harness.Run(["swaymsg", "-s", str(sockets[0]), *args], 10)

    def WaylandSocket(self):
        """The compositor's socket by its full path: a client with a runtime directory of its
        own still finds it."""
        return str(self.dir / self.waylandDisplay)

    def WaylandEnvironment(self):
        return dict(os.environ, XDG_RUNTIME_DIR=str(self.dir), WAYLAND_DISPLAY=self.waylandDisplay)

    def Close(self):
        """Ends sway; its XWayland ends with it (it is started to end with its compositor)."""
        if self.process is not None and self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait(timeout=10)
        shutil.rmtree(self.dir, ignore_errors=True)


class CommandClient:
    """A helper program of the tests driven by lines on its standard input, each answered by
    one line on its standard output: "ready" once started, then "ok..." or "error ...".
    Subclasses say what it is and how it starts."""

    what = "the client"

    def _Command(self):
        raise NotImplementedError

    def _Environment(self):
        raise NotImplementedError

    def Start(self):
        self.process = subprocess.Popen(self._Command(), env=self._Environment(),
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True, bufsize=1,
                                        start_new_session=True)
        answer = self._Answer()
        if answer != "ready":
            raise Failure(f"{self.what} did not start: {answer!r}")

    def _Answer(self):
        ready, _, _ = select.select([self.process.stdout], [], [], ANSWER_TIMEOUT)
        line = self.process.stdout.readline() if ready else ""
        if not line:
            error = ""
            if self.process.poll() is not None:
                error = self.process.stderr.read().strip()
            raise Failure(f"no answer from {self.what} within {ANSWER_TIMEOUT} s {error}")
        return line.strip()

    def Command(self, line):
        self.process.stdin.write(line + "\n")
        answer = self._Answer()
        if not answer.startswith("ok"):
            raise Failure(f"{self.what}: {line!r} answered {answer!r}")
        return answer

    def Close(self):
        if getattr(self, "process", None) is None:
            return
        if self.process.poll() is None:
            try:
                self.process.stdin.write("quit\n")
                self.process.stdin.flush()
                self.process.wait(timeout=5)
            except (OSError, subprocess.TimeoutExpired):
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait(timeout=10)
        for stream in (self.process.stdin, self.process.stdout, self.process.stderr):
            try:
                stream.close()
            except OSError:
                pass


class VirtualKeyboards(CommandClient):
    """The tests' Wayland client (tests/wayland/virtual_keyboard.cpp): keyboard 0 is on the
    seat from Start to Close; each command returns the client's answer."""

    what = "the virtual keyboard"

    def __init__(self, program, sway, layout="us"):
        self.program = program
        self.layout = layout
        self.sway = sway
        self.process = None

    def _Command(self):
        return [str(self.program), self.layout]

    def _Environment(self):
        return self.sway.WaylandEnvironment()

    def Press(self, keysym, holdMs, keyboard=0):
        """Presses and releases the key; returns its X keycode."""
        return int(self.Command(f"press {keysym} {holdMs} {keyboard}").split()[-1])

    def Add(self):
        return int(self.Command("add").split()[-1])
