"""A headless GNOME desktop for a test: mutter with XWayland, on a session bus of the test's
own that also carries xdg-desktop-portal and its GNOME backend (the RemoteDesktop portal);
and the player's hand on it (tests/wayland/remote_hand.cpp), whose keys reach the focused
window through mutter's own remote-desktop interface.

Every process started here is ended by its id.
"""

import glob
import os
import re
import shutil
import signal
import subprocess
import tempfile
from pathlib import Path

import harness
from harness import Failure
from sway_session import CommandClient

START_TIMEOUT = 30
PORTAL = "org.freedesktop.portal.Desktop"
PORTAL_BACKEND = "org.freedesktop.impl.portal.desktop.gnome"
MUTTER_REMOTE_DESKTOP = "org.gnome.Mutter.RemoteDesktop"

_BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path={socket}</listen>
  <auth>EXTERNAL</auth>
  <standard_session_servicedirs/>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


class Gnome:
    """One headless mutter and the portal; DISPLAY (XWayland), XAUTHORITY, the Wayland socket
    and the bus address once Start returns."""

    def __init__(self):
        self.dir = Path(tempfile.mkdtemp(prefix="qw-gnome-"))
        self.processes = {}
        self.busAddress = None
        self.display = None
        self.xauthority = None
        self.waylandDisplay = None

    def _Start(self, name, cmd, env):
        with open(self.dir / f"{name}.log", "wb") as log:
            self.processes[name] = subprocess.Popen(
                cmd, cwd=self.dir, env=env, stdin=subprocess.DEVNULL, stdout=log,
                stderr=subprocess.STDOUT, start_new_session=True)
        return self.processes[name]

    def Log(self, name):
        path = self.dir / f"{name}.log"
        return path.read_text(errors="replace") if path.exists() else ""

    def _HasName(self, name):
        try:
            harness.Run(["gdbus", "call", "--address", self.busAddress, "--dest",
                         "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
                         "--method", "org.freedesktop.DBus.GetNameOwner", name], 10)
            return True
        except Failure:
            return False

    def WaylandEnvironment(self):
        """What a native Wayland client of the desktop is started with."""
        return self.Environment()

    def Environment(self):
        """What the desktop's clients are started with (the program, the recorders)."""
        return dict(os.environ, XDG_RUNTIME_DIR=str(self.dir),
                    DBUS_SESSION_BUS_ADDRESS=self.busAddress, DISPLAY=self.display,
                    XAUTHORITY=self.xauthority, WAYLAND_DISPLAY=self.waylandDisplay,
                    XDG_CURRENT_DESKTOP="GNOME", XDG_SESSION_TYPE="wayland")

    def Start(self):
        for tool in ("mutter", "dbus-daemon", "gdbus"):
            if shutil.which(tool) is None:
                raise Failure(f"{tool} is missing: run scripts/install-deps.sh")
        for tool in ("/usr/libexec/xdg-desktop-portal", "/usr/libexec/xdg-desktop-portal-gnome"):
            if not os.access(tool, os.X_OK):
                raise Failure(f"{tool} is missing: run scripts/install-deps.sh")
        sockets = Path("/tmp/.X11-unix")
        if not sockets.exists():
            sockets.mkdir(mode=0o1777)
            sockets.chmod(0o1777)
        self.dir.chmod(0o700)
        (self.dir / "bus.conf").write_text(_BUS_CONFIG.format(socket=self.dir / "bus"))
        bus = self._Start("bus", ["dbus-daemon", f"--config-file={self.dir / 'bus.conf'}",
                                  "--nofork"], {"PATH": "/usr/bin:/bin"})
        harness.WaitFor("the session bus", lambda: (self.dir / "bus").exists(), START_TIMEOUT,
                        alive=lambda: bus.poll() is None)
        self.busAddress = f"unix:path={self.dir / 'bus'}"
        env = {"PATH": "/usr/local/bin:/usr/bin:/bin", "HOME": str(self.dir),
               "XDG_RUNTIME_DIR": str(self.dir), "DBUS_SESSION_BUS_ADDRESS": self.busAddress,
               "XDG_CURRENT_DESKTOP": "GNOME", "XDG_SESSION_TYPE": "wayland",
               "LC_ALL": "C.UTF-8"}
        mutter = self._Start("mutter", ["mutter", "--headless", "--wayland",
                                        "--virtual-monitor", "1024x768"], env)
        alive = lambda: mutter.poll() is None  # noqa: E731
        harness.WaitFor("mutter's remote desktop", lambda: self._HasName(MUTTER_REMOTE_DESKTOP),
                        START_TIMEOUT, alive=alive, interval=0.2)
        found = harness.WaitFor("XWayland's display", lambda: re.search(
            r"Using public X11 display (:\d+)", self.Log("mutter")), START_TIMEOUT, alive=alive)
        self.display = found.group(1)
        self.xauthority = harness.WaitFor("XWayland's authority file", lambda: glob.glob(
            str(self.dir / ".mutter-Xwaylandauth.*")), START_TIMEOUT, alive=alive)[0]
        self.waylandDisplay = harness.WaitFor("mutter's Wayland socket", lambda: [
            p.name for p in self.dir.glob("wayland-*") if not p.name.endswith(".lock")],
            START_TIMEOUT, alive=alive)[0]
        # GTK draws the portal's question without a GPU and without an accessibility bus.
        portalEnv = dict(env, WAYLAND_DISPLAY=self.waylandDisplay, GDK_BACKEND="wayland",
                         GSK_RENDERER="cairo", GTK_A11Y="none", NO_AT_BRIDGE="1")
        backend = self._Start("portal-gnome", ["/usr/libexec/xdg-desktop-portal-gnome", "-r"],
                              portalEnv)
        harness.WaitFor("the portal's GNOME backend", lambda: self._HasName(PORTAL_BACKEND),
                        START_TIMEOUT, alive=lambda: backend.poll() is None, interval=0.2)
        portal = self._Start("portal", ["/usr/libexec/xdg-desktop-portal", "-r"], portalEnv)
        harness.WaitFor("the portal", lambda: self._HasName(PORTAL), START_TIMEOUT,
                        alive=lambda: portal.poll() is None, interval=0.2)

    def Close(self):
        for process in reversed(list(self.processes.values())):
            if process.poll() is None:
                os.killpg(process.pid, signal.SIGTERM)
        for process in reversed(list(self.processes.values())):
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait(timeout=10)
        shutil.rmtree(self.dir, ignore_errors=True)


class Hand(CommandClient):
    """tests/wayland/remote_hand.cpp on the desktop's bus: Tap presses keys as a player
    would, into whichever window has the focus."""

    what = "the remote hand"

    def __init__(self, program, gnome):
        self.program = program
        self.gnome = gnome
        self.process = None

    def _Command(self):
        return [str(self.program)]

    def _Environment(self):
        return self.gnome.Environment()

    def Tap(self, chord, holdMs=40):
        self.Command(f"tap {chord} {holdMs}")
