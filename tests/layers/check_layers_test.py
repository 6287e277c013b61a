#!/usr/bin/env python3
"""The layering check finds what it is there to find: small trees of a few files, each with
one fault (an include from a higher folder, portable code including a platform's, a circle
of modules) or none, and the check's verdict and message for each. The trees of includes
written relative to the including file lie under fixtures/, one folder each.

Usage: check_layers_test.py CHECK_SCRIPT
"""

import subprocess
import sys
import tempfile
from pathlib import Path

# name, files (path: text), expected exit status, a text the output must hold
CASES = [
    ("includes going down only",
     {"toolkit/text.h": "", "profile/ini.h": '#include "toolkit/text.h"\n',
      "settings/options.cpp": '#include "profile/ini.h"\n#include <vector>\n',
      "app/main.cpp": '#include "settings/options.h"\n', "settings/options.h": ""},
     0, "layers kept"),
    ("a feature including the program on top",
     {"app/app.h": "", "typing/typing.cpp": '#include "app/app.h"\n'},
     1, "typing/typing.cpp:1: includes app/app.h: app is not below typing"),
    ("two features side by side",
     {"tray/tray.h": "", "about/about.cpp": '#include "common/x.h"\n#include "tray/tray.h"\n',
      "common/x.h": ""},
     1, "about/about.cpp:2: includes tray/tray.h: tray is not below about"),
    ("portable code including a backend",
     {"toolkit/qt/qt_text.h": "", "toolkit/window.cpp": '#include "toolkit/qt/qt_text.h"\n'},
     1, "portable code includes a platform's"),
    ("a circle of three modules in one folder",
     {"library/a.h": "", "library/a.cpp": '#include "library/b.h"\n',
      "library/b.h": '#include "library/c.h"\n', "library/c.h": "",
      "library/c.cpp": '#include "library/a.h"\n'},
     1, "a circle of modules that use each other: library/a, library/b, library/c"),
    ("a header with its own source is no circle",
     {"library/a.h": "", "library/a.cpp": '#include "library/a.h"\n'},
     0, "layers kept"),
]

FIXTURES = Path(__file__).resolve().parent / "fixtures"
# fixture folder, expected exit status, a text the output must hold
FIXTURE_CASES = [
    ("relative_kept", 0, "layers kept"),
    ("relative_climbs", 1, "toolkit/qt/qt_backend.cpp:1: includes ../../app/application.h "
     "(app/application.h): app is not below toolkit/qt"),
    ("relative_leaves_tree", 1,
     "toolkit/text.cpp:1: includes ../../outside.h, which leaves the source tree"),
    ("relative_reaches_platform", 1,
     "toolkit/window.cpp:1: includes qt/qt_text.h (toolkit/qt/qt_text.h): "
     "portable code includes a platform's"),
    ("relative_circle", 1, "a circle of modules that use each other: library/a, library/b"),
]


def Verdict(name, done, status, expected):
    if done.returncode != status or expected not in done.stdout:
        print(f"FAIL {name}: exit {done.returncode} (want {status}), output:\n{done.stdout}")
        return 1
    print(f"ok   {name}")
    return 0


def Main():
    check = sys.argv[1]
    failures = 0
    for name, files, status, expected in CASES:
        with tempfile.TemporaryDirectory() as root:
            for path, text in files.items():
                (Path(root) / path).parent.mkdir(parents=True, exist_ok=True)
                (Path(root) / path).write_text(text, encoding="utf-8")
            done = subprocess.run([sys.executable, check, root], capture_output=True, text=True)
        failures += Verdict(name, done, status, expected)
    for folder, status, expected in FIXTURE_CASES:
        done = subprocess.run([sys.executable, check, str(FIXTURES / folder)],
                              capture_output=True, text=True)
        failures += Verdict(folder, done, status, expected)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(Main())
