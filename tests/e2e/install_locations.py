"""Where an installed copy and a portable copy keep their files, and the command line.

An installed copy keeps its settings and its default library in the user's data folder even
where it could write beside itself; a portable copy keeps them beside itself.

Linux: the .deb is installed with dpkg and its /usr/bin/qingwu run by root with a fresh HOME:
its files appear in ~/.local/share/qingwu and nothing new in /usr; `dpkg -r` leaves no file
of the package behind. A copy of the installed program in a folder of its own is portable.
The build installed with `cmake --install` into a prefix the user `nobody` owns, run as
nobody, keeps its files in nobody's data folder (the install marker decides, not the right
to write); a portable copy in a folder nobody owns keeps them beside itself. Windows: a copy
under the Wine prefix's C:\\Program Files (writable there) keeps them in %APPDATA%\\青梧键匣,
as a copy in a read-only folder does; the .zip's copy keeps them beside itself. On both,
--version and --help print and exit 0, and Qt options such as -qwindowtitle are ignored.
"""

import argparse
import os
import pwd
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile
from pathlib import Path

from harness import Failure, LimitRunTime, Run, WaitFor, WineProgram, XDisplay, WINE_ENV

CAPTION = "松岚键宝 通用版 v2"
SETTINGS = "青梧键匣.ini"
LIBRARY = "秘籍库1.秘籍"
USER = "nobody"


class Process:
    """One program run in its own process group, ended by its id."""

    def __init__(self, cmd, env, cwd):
        self.log = tempfile.TemporaryFile()
        self.process = subprocess.Popen(cmd, env=env, cwd=cwd, stdin=subprocess.DEVNULL,
                                        stdout=self.log, stderr=subprocess.STDOUT,
                                        start_new_session=True)

    def Alive(self):
        return self.process.poll() is None

    def Stop(self):
        if self.Alive():
            os.killpg(self.process.pid, 9)
        self.process.wait(timeout=10)

    def Output(self):
        self.log.seek(0)
        return self.log.read().decode(errors="replace")


def ExpectFiles(folder, what, alive):
    WaitFor(f"{SETTINGS} and {LIBRARY} in {what} ({folder})",
            lambda: (folder / SETTINGS).is_file() and (folder / LIBRARY).is_file(), 20,
            alive=alive)


def ExpectOnly(folder, names, what):
    found = sorted(p.name for p in folder.iterdir())
    if found != sorted(names):
        raise Failure(f"{what} holds {found}, expected {sorted(names)}")


def ExpectCommandLine(cmd, env, version, decode):
    for option, expected in (("--version", f"松岚键宝 {version}"), ("--help", "--version")):
        done = subprocess.run(cmd + [option], env=env, capture_output=True, timeout=60)
        out = decode(done.stdout)
        if done.returncode != 0 or expected not in out:
            raise Failure(f"{option} gave exit code {done.returncode} and output {out!r}")
    print(f"  --version and --help print and exit 0: {' '.join(map(str, cmd))}")


def ExpectOneMainWindow(display, alive):
    """The main window keeps its caption: -qwindowtitle on the command line is ignored."""
    display.WaitForWindow(CAPTION, 30, alive=alive)
    if display.FindWindows("X"):
        raise Failure("a window took the title given by -qwindowtitle")


def ExpectPortable(display, run, folder, home):
    """A portable Linux copy: its window, its files beside it, nothing in the home folder."""
    ExpectOneMainWindow(display, run.Alive)
    ExpectFiles(folder, "the portable folder", run.Alive)
    if (home / ".local").exists():
        raise Failure("a portable copy made a data folder in the home folder")


def LinuxChecks(args, display, base):
    account = pwd.getpwnam(USER)

    def Owned(path, mode=0o755):
        path.mkdir(parents=True)
        os.chown(path, account.pw_uid, account.pw_gid)
        path.chmod(mode)
        return path

    prefix = base / "prefix"
    Run(["cmake", "--install", args.build_dir, "--prefix", prefix], 60)
    program = prefix / "bin" / "qingwu"
    # The user may write in the whole installed tree: the install marker alone decides.
    for path in [prefix, *prefix.rglob("*")]:
        os.chown(path, account.pw_uid, account.pw_gid)
    # X clients of another user are accepted by this display from now on.
    Run(["xhost", f"+si:localuser:{USER}"], 10, env=display.env)

    def AsUser(home):
        env = {"PATH": "/usr/bin:/bin", "DISPLAY": display.env["DISPLAY"], "HOME": str(home),
               "XDG_RUNTIME_DIR": str(Owned(home.parent / (home.name + "-runtime"), 0o700)),
               "QT_QPA_PLATFORM": "xcb", "LANG": "C.UTF-8"}
        cmd = ["setpriv", f"--reuid={account.pw_uid}", f"--regid={account.pw_gid}",
               "--clear-groups", "--"]
        return cmd, env

    # Installed, in folders the user could write to.
    home = Owned(base / "home-installed")
    cmd, env = AsUser(home)
    ExpectCommandLine(cmd + [str(program)], env, args.version, lambda b: b.decode())
    run = Process(cmd + [str(program), "-qwindowtitle", "X", "-reverse"], env, home)
    try:
        ExpectOneMainWindow(display, run.Alive)
        data = home / ".local" / "share" / "qingwu"
        ExpectFiles(data, "the user's data folder", run.Alive)
        ExpectOnly(prefix / "bin", ["qingwu"], "the installed bin/")
        ExpectOnly(prefix / "share" / "qingwu", ["installed"], "the installed share/qingwu/")
        if (data / SETTINGS).stat().st_uid != account.pw_uid:
            raise Failure("the settings file does not belong to the user")
        print(f"  installed copy in a writable prefix: files in {data}, the prefix untouched")
    finally:
        run.Stop()

    # Portable: a folder the user owns.
    home = Owned(base / "home-portable")
    folder = Owned(base / "portable")
    shutil.copy2(program, folder / "qingwu")
    cmd, env = AsUser(home)
    run = Process(cmd + [str(folder / "qingwu")], env, home)
    try:
        ExpectPortable(display, run, folder, home)
        print(f"  portable copy: files beside the program in {folder}")
    finally:
        run.Stop()


def WineShell(script, *extra, env=None, timeout=60):
    return ["bash", "-c", f'source "{WINE_ENV}"; {script}', "wine-shell", *map(str, extra)]


def WindowsChecks(args, display, base):
    # The portable .zip: the one .exe and the read-me.
    zips = base / "zip"
    Run(["cpack", "--config", args.windows_build_dir / "CPackConfig.cmake", "-B", zips],
        120, cwd=args.windows_build_dir)
    archive = zips / f"qingwu-{args.version}-windows-x64.zip"
    with zipfile.ZipFile(archive) as z:
        names = sorted(z.namelist())
        if names != ["README.txt", "qingwu.exe"]:
            raise Failure(f"{archive.name} holds {names}")
        unpacked = base / "unpacked"
        z.extractall(unpacked)
    readme = (unpacked / "README.txt").read_text(encoding="utf-8")
    if args.version not in readme or "%APPDATA%\\青梧键匣" not in readme:
        raise Failure("the read-me lacks the version or the data folder")
    print(f"  {archive.name}: {names}")

    WineProgram.PreparePrefix()
    env = dict(display.env)
    program = unpacked / "qingwu.exe"
    # Redirected output is the program's code page, GBK.
    ExpectCommandLine(WineShell('qw_wine "$1" "$2"', program), env, args.version,
                      lambda b: b.decode("gbk"))
    prefix = Path(Run(["bash", "-c", f'source "{WINE_ENV}"; echo "$WINEPREFIX"'], 10).strip())
    appdata = prefix / "drive_c" / "users" / pwd.getpwuid(os.getuid()).pw_name / "AppData" / \
        "Roaming" / "青梧键匣"
    shutil.rmtree(appdata, ignore_errors=True)

    def Cleanup():
        Run(["bash", "-c", f'source "{WINE_ENV}"; wineserver -k; wineserver -w'], 30,
            env=env)

    # Read-only: the folder is mounted read-only in a private mount namespace, so that root,
    # whom no mode bit stops, cannot write there either.
    readonly = base / "readonly"
    readonly.mkdir()
    shutil.copy2(program, readonly / "qingwu.exe")
    script = (f'mount --bind -o ro "$1" "$1" && source "{WINE_ENV}" && '
              f'qw_wine "$1/qingwu.exe" -qwindowtitle X')
    run = Process(["unshare", "-m", "bash", "-c", script, "ro-run", str(readonly)], env, base)
    try:
        ExpectOneMainWindow(display, run.Alive)
        ExpectFiles(appdata, "%APPDATA% of the Wine prefix", run.Alive)
        ExpectOnly(readonly, ["qingwu.exe"], "the read-only program folder")
        print(f"  read-only folder: files in {appdata}")
    finally:
        run.Stop()
        Cleanup()
        shutil.rmtree(appdata, ignore_errors=True)

    # Installed: under C:\Program Files, which Wine lets the user write to, the files still
    # go to %APPDATA%.
    installed = prefix / "drive_c" / "Program Files" / "qingwu"
    shutil.rmtree(installed, ignore_errors=True)
    installed.mkdir(parents=True)
    shutil.copy2(program, installed / "qingwu.exe")
    if not os.access(installed, os.W_OK):
        raise Failure(f"{installed} is not writable: the folder's name would not be what decides")
    run = Process(WineShell('qw_wine "$1"', r"C:\Program Files\qingwu\qingwu.exe"), env, base)
    try:
        ExpectOneMainWindow(display, run.Alive)
        ExpectFiles(appdata, "%APPDATA% of the Wine prefix", run.Alive)
        ExpectOnly(installed, ["qingwu.exe"], "the writable folder under C:\\Program Files")
        print(f"  copy under C:\\Program Files: files in {appdata}")
    finally:
        run.Stop()
        Cleanup()
        shutil.rmtree(appdata, ignore_errors=True)
        shutil.rmtree(installed, ignore_errors=True)

    # Portable: the .zip's copy, in the folder it was unpacked to, keeps its files there.
    run = Process(WineShell('qw_wine "$1"', program), env, unpacked)
    try:
        ExpectOneMainWindow(display, run.Alive)
        ExpectFiles(unpacked, "the folder the .zip was unpacked to", run.Alive)
        if appdata.exists():
            raise Failure("a portable copy made a folder in %APPDATA%")
        print(f"  the .zip's copy: files beside qingwu.exe in {unpacked}")
    finally:
        run.Stop()
        Cleanup()


PACKAGE = "qingwu"


def PackageStatus():
    """dpkg's status of the package, empty when dpkg has never heard of it."""
    done = subprocess.run(["dpkg-query", "-W", "-f=${Status}", PACKAGE], capture_output=True,
                          timeout=30)
    return done.stdout.decode().strip() if done.returncode == 0 else ""


def Dpkg(*options, patience=60):
    """Runs dpkg, waiting while another package tool holds its lock."""
    deadline = time.monotonic() + patience
    while True:
        done = subprocess.run(["dpkg", *map(str, options)], capture_output=True, timeout=60,
                              env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))
        if done.returncode == 0:
            return done.stdout.decode(errors="replace")
        error = done.stderr.decode(errors="replace").strip()
        if "lock" not in error or time.monotonic() >= deadline:
            raise Failure(f"dpkg {' '.join(map(str, options))} failed: {error}")
        time.sleep(2)


def NewUnownedEntries(folder, before):
    """Entries of `folder` that were not there before and that no package owns (a package
    tool running meanwhile may add its own)."""
    new = sorted(set(os.listdir(folder)) - before)
    return [name for name in new
            if subprocess.run(["dpkg", "-S", str(Path(folder) / name)],
                              capture_output=True, timeout=30).returncode != 0]


def DebChecks(args, display, base):
    deb = args.deb
    if not deb.is_file():
        raise Failure(f"missing {deb}: the linux_deb_package test makes it")
    status = PackageStatus()
    if status and not status.endswith(" not-installed"):
        raise Failure(f"a {PACKAGE} package is on this system already ({status}): this test "
                      f"installs and removes its own and leaves that one alone; remove it first")
    # Folders of the package that exist before it comes, such as /usr/bin, stay afterwards.
    paths = [line.split()[-1] for line in Run(["dpkg-deb", "-c", deb], 30).splitlines()]
    existed = {os.path.normpath(p.lstrip(".")) for p in paths if os.path.lexists(p.lstrip("."))}

    runtime = base / "runtime"
    runtime.mkdir(mode=0o700)

    def AsRoot(home):
        home.mkdir()
        return {"PATH": "/usr/bin:/bin", "DISPLAY": display.env["DISPLAY"], "HOME": str(home),
                "XDG_RUNTIME_DIR": str(runtime), "QT_QPA_PLATFORM": "xcb", "LANG": "C.UTF-8"}

    try:
        Dpkg("-i", deb)
        listed = [line for line in Dpkg("-L", PACKAGE).splitlines() if line.startswith("/")]
        binBefore = set(os.listdir("/usr/bin"))
        shareBefore = sorted(os.listdir("/usr/share/qingwu"))

        # The installed program run by root (XDG_DATA_HOME unset): files in ~/.local/share.
        home = base / "home-deb"
        env = AsRoot(home)
        ExpectCommandLine(["/usr/bin/qingwu"], env, args.version, lambda b: b.decode())
        run = Process(["/usr/bin/qingwu"], env, base)
        try:
            ExpectOneMainWindow(display, run.Alive)
            data = home / ".local" / "share" / "qingwu"
            ExpectFiles(data, "root's data folder", run.Alive)
            added = NewUnownedEntries("/usr/bin", binBefore)
            if added:
                raise Failure(f"the installed program wrote {added} into /usr/bin")
            ExpectOnly(Path("/usr/share/qingwu"), shareBefore, "/usr/share/qingwu")
            print(f"  /usr/bin/qingwu run by root: files in {data}, /usr untouched")
        finally:
            run.Stop()

        # A copy of the installed program in a folder of its own is portable.
        folder = base / "portable-deb"
        folder.mkdir()
        shutil.copy2("/usr/bin/qingwu", folder / "qingwu")
        home = base / "home-portable-deb"
        run = Process([str(folder / "qingwu")], AsRoot(home), base)
        try:
            ExpectPortable(display, run, folder, home)
            print(f"  a copy of /usr/bin/qingwu: files beside itself in {folder}")
        finally:
            run.Stop()

        Dpkg("-r", PACKAGE)
        left = [path for path in listed
                if os.path.lexists(path) and os.path.normpath(path) not in existed]
        if left:
            raise Failure(f"dpkg -r {PACKAGE} left {left}")
        status = PackageStatus()
        if status and not status.endswith(" not-installed"):
            raise Failure(f"after dpkg -r the package's status is {status}")
        print(f"  dpkg -r: none of the {len(listed)} paths of the package left behind")
    finally:
        # Whatever state a failure left the package in (unpacked, half-configured, installed),
        # it goes: there was none before.
        status = PackageStatus()
        if status and not status.endswith(" not-installed"):
            try:
                Dpkg("--purge", PACKAGE)
            except Failure as failure:
                print(f"FAIL: removing the package again: {failure}", file=sys.stderr)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", choices=["linux", "windows", "deb"], required=True)
    parser.add_argument("--build-dir", help="the Linux build tree to install")
    parser.add_argument("--windows-build-dir", help="the Windows build tree to package")
    parser.add_argument("--deb", help="the Debian package to install and remove")
    parser.add_argument("--version", required=True)
    args = parser.parse_args()
    for name in ("build_dir", "windows_build_dir", "deb"):
        if getattr(args, name):
            setattr(args, name, Path(getattr(args, name)).resolve())
    # Below CTest's time-out, so that a hung run still ends through the clean-up below (which
    # removes the package the .deb check installed).
    LimitRunTime(150)
    display = XDisplay()
    base = Path(tempfile.mkdtemp(prefix="qw-install-"))
    base.chmod(0o755)  # the other user must reach its folders
    try:
        checks = {"linux": LinuxChecks, "windows": WindowsChecks, "deb": DebChecks}
        checks[args.build](args, display, base)
    except Failure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(base, ignore_errors=True)
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
