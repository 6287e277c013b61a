"""Where an installed copy and a portable copy keep their files, and the command line.

Linux: the build is installed with `cmake --install` into a prefix whose bin/ the user
`nobody` cannot write; run as nobody, the program keeps its settings and its default
library in ~/.local/share/qingwu and leaves bin/ alone. A portable copy in a folder nobody
owns keeps them beside itself. Windows: qingwu.exe in a read-only mounted folder keeps them
in %APPDATA%\\青梧键匣 of the Wine prefix; a portable copy beside itself. On both, --version
and --help print and exit 0, and Qt options such as -qwindowtitle are ignored.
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

from harness import Failure, Run, WaitFor, WineProgram, XDisplay, WINE_ENV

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
    # X clients of another user are accepted by this display from now on.
    Run(["xhost", f"+si:localuser:{USER}"], 10, env=display.env)

    def AsUser(home):
        env = {"PATH": "/usr/bin:/bin", "DISPLAY": display.env["DISPLAY"], "HOME": str(home),
               "XDG_RUNTIME_DIR": str(Owned(home.parent / (home.name + "-runtime"), 0o700)),
               "QT_QPA_PLATFORM": "xcb", "LANG": "C.UTF-8"}
        cmd = ["setpriv", f"--reuid={account.pw_uid}", f"--regid={account.pw_gid}",
               "--clear-groups", "--"]
        return cmd, env

    # Installed: bin/ belongs to root and is not writable for the user.
    home = Owned(base / "home-installed")
    cmd, env = AsUser(home)
    ExpectCommandLine(cmd + [str(program)], env, args.version, lambda b: b.decode())
    run = Process(cmd + [str(program), "-qwindowtitle", "X", "-reverse"], env, home)
    try:
        ExpectOneMainWindow(display, run.Alive)
        data = home / ".local" / "share" / "qingwu"
        ExpectFiles(data, "the user's data folder", run.Alive)
        ExpectOnly(prefix / "bin", ["qingwu"], "the installed bin/")
        if (data / SETTINGS).stat().st_uid != account.pw_uid:
            raise Failure("the settings file does not belong to the user")
        print(f"  installed copy: files in {data}, bin/ untouched")
    finally:
        run.Stop()

    # Portable: a folder the user owns.
    home = Owned(base / "home-portable")
    folder = Owned(base / "portable")
    shutil.copy2(program, folder / "qingwu")
    cmd, env = AsUser(home)
    run = Process(cmd + [str(folder / "qingwu")], env, home)
    try:
        ExpectOneMainWindow(display, run.Alive)
        ExpectFiles(folder, "the portable folder", run.Alive)
        if (home / ".local").exists():
            raise Failure("a portable copy made a data folder in the home folder")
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

    # Portable: a writable folder keeps the files beside the program.
    folder = base / "portable-windows"
    folder.mkdir()
    shutil.copy2(program, folder / "qingwu.exe")
    run = Process(WineShell('qw_wine "$1"', folder / "qingwu.exe"), env, folder)
    try:
        ExpectOneMainWindow(display, run.Alive)
        ExpectFiles(folder, "the portable folder", run.Alive)
        if appdata.exists():
            raise Failure("a portable copy made a folder in %APPDATA%")
        print(f"  portable copy: files beside qingwu.exe in {folder}")
    finally:
        run.Stop()
        Cleanup()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", choices=["linux", "windows"], required=True)
    parser.add_argument("--build-dir", help="the Linux build tree to install")
    parser.add_argument("--windows-build-dir", help="the Windows build tree to package")
    parser.add_argument("--version", required=True)
    args = parser.parse_args()
    for name in ("build_dir", "windows_build_dir"):
        if getattr(args, name):
            setattr(args, name, Path(getattr(args, name)).resolve())
    display = XDisplay()
    base = Path(tempfile.mkdtemp(prefix="qw-install-"))
    base.chmod(0o755)  # the other user must reach its folders
    try:
        if args.build == "linux":
            LinuxChecks(args, display, base)
        else:
            WindowsChecks(args, display, base)
    except Failure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(base, ignore_errors=True)
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
