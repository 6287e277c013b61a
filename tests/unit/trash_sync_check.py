#!/usr/bin/env python3
"""Checks, from the system calls of a real trashing, that the trash's information file is on
disk before the file moves into the trash: opened, written, fsync'ed, and only then the
rename. After a power loss the trash must still know where each file came from.

Usage: trash_sync_check.py UNIT_TESTS_PROGRAM
"""

import re
import subprocess
import sys
import tempfile

TEST = "TrashTest.TheFileGoesToTheHomeTrashWithItsInformation"


def Main():
    with tempfile.NamedTemporaryFile(mode="r", suffix=".strace") as log:
        run = subprocess.run(
            ["strace", "-f", "-qq", "-o", log.name, "-e", "trace=openat,fsync,fdatasync,"
             "rename,renameat,renameat2,close", sys.argv[1], f"--gtest_filter={TEST}"],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=60)
        if run.returncode != 0:
            print(run.stdout)
            print(f"{TEST} failed under strace")
            return 1
        calls = log.read().splitlines()

    info_fd = None
    synced = False
    for line in calls:
        opened = re.search(r'openat\(.*"[^"]*/info/[^"]*\.trashinfo", O_WRONLY[^)]*\)\s*=\s*(\d+)',
                           line)
        if opened:
            info_fd, synced = opened.group(1), False
            continue
        if info_fd and re.search(rf"\b(fsync|fdatasync)\({info_fd}\)\s*=\s*0", line):
            synced = True
        if info_fd and re.search(r'rename(at2?)?\(.*"[^"]*/Trash/files/', line):
            if not synced:
                print("the file moved into the trash before its information was synced:")
                print(line)
                return 1
            print("the information file was synced before the move")
            return 0
    print("no trashing seen in the system calls:")
    print("\n".join(calls[-20:]))
    return 1


if __name__ == "__main__":
    sys.exit(Main())
