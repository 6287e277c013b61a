#!/usr/bin/env python3
"""Checks that the program's folders keep their layers: a file includes only from its own
folder and from folders of lower layers, portable code never includes a platform's, and no
files depend on each other in a circle (a module, a header with its source, uses another
module that uses it again, directly or around several).

An include is looked up as the compiler does, beside the including file first and then from
the root, so one written relative to the file ("../../app/x.h") is checked like any other, and
one that climbs out of the tree is a fault. The order of the layers is written once, below; the tests and benchmarks sit on top of
everything and are not checked. Prints every fault and exits 1 when there is one.

Usage: check_layers.py [SOURCE_ROOT]
"""

import posixpath
import re
import sys
from pathlib import Path

# Lowest first. A folder may include from itself and from the folders of lower layers.
LAYERS = [
    ["toolkit"],  # the interfaces the logic is driven through, the event rules, services
    ["resources", "profile"],  # pictures and sounds; the INI profile engine
    ["toolkit/posix", "toolkit/pulse"],  # platform services of the Linux build
    ["toolkit/x11", "toolkit/wayland"],  # the X11 and Wayland services of the Linux backend
    ["toolkit/win32", "toolkit/qt", "toolkit/fake"],  # the backends
    ["common"],  # what every feature shares: the context, the main window, message boxes
    ["settings"],  # the stored options, used by the features
    ["library", "typing", "tray", "about"],  # the features, side by side
    ["app"],  # the program: wiring, start-up and shutdown
]
# Portable folders never include one of these.
PLATFORM = {"toolkit/posix", "toolkit/pulse", "toolkit/x11", "toolkit/wayland", "toolkit/win32",
            "toolkit/qt",
            "toolkit/fake"}
SOURCE_SUFFIXES = {".h", ".cpp"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def FolderOf(path, folders):
    """The layered folder a relative path lies in: the longest that holds it."""
    best = None
    for folder in folders:
        if (path == folder or path.startswith(folder + "/")) and (
                best is None or len(folder) > len(best)):
            best = folder
    return best


OUTSIDE = object()


def Resolve(root, path, written):
    """The file an include names, as a path from the root: the compiler looks beside the
    including file first, then in the root. OUTSIDE for one that climbs out of the tree from
    the including file, None for one found in neither place (generated or system)."""
    beside = posixpath.normpath(posixpath.join(posixpath.dirname(path), written))
    if beside == ".." or beside.startswith("../") or posixpath.isabs(written):
        return OUTSIDE
    if (root / beside).is_file():
        return beside
    fromRoot = posixpath.normpath(written)
    if fromRoot == ".." or fromRoot.startswith("../"):
        return OUTSIDE
    return fromRoot if (root / fromRoot).is_file() else None


def Module(path):
    return str(Path(path).with_suffix(""))


def Circles(edges):
    """Every strongly connected group of more than one module (Tarjan's algorithm)."""
    index, low, stack, onStack, groups = {}, {}, [], set(), []
    counter = [0]

    def Visit(node):
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        onStack.add(node)
        for target in sorted(edges.get(node, ())):
            if target not in index:
                Visit(target)
                low[node] = min(low[node], low[target])
            elif target in onStack:
                low[node] = min(low[node], index[target])
        if low[node] == index[node]:
            group = []
            while True:
                member = stack.pop()
                onStack.discard(member)
                group.append(member)
                if member == node:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    sys.setrecursionlimit(10000)
    for node in sorted(edges):
        if node not in index:
            Visit(node)
    return groups


def Check(root):
    layerOf = {folder: level for level, folders in enumerate(LAYERS) for folder in folders}
    faults = []
    edges = {}
    for file in sorted(root.rglob("*")):
        if file.suffix not in SOURCE_SUFFIXES or not file.is_file():
            continue
        path = file.relative_to(root).as_posix()
        own = FolderOf(path, layerOf)
        if own is None:
            continue  # tests, benchmarks, fuzz targets, build trees
        text = file.read_text(encoding="utf-8", errors="replace")
        for number, written in ((text.count("\n", 0, m.start()) + 1, m.group(1))
                                for m in INCLUDE.finditer(text)):
            where = f"{path}:{number}: includes {written}"
            target = Resolve(root, path, written)
            if target is OUTSIDE:
                faults.append(f"{where}, which leaves the source tree")
                continue
            if target is None:
                continue  # a header of the build (moc, generated) or a system one
            if target != written:
                where += f" ({target})"
            other = FolderOf(target, layerOf)
            if other is None:
                faults.append(f"{where}, which lies in no layer")
                continue
            if own not in PLATFORM and other in PLATFORM:
                faults.append(f"{where}: portable code includes a platform's")
            elif other != own and layerOf[other] >= layerOf[own]:
                faults.append(f"{where}: {other} is not below {own}")
            if Module(target) != Module(path):
                edges.setdefault(Module(path), set()).add(Module(target))
    for group in Circles(edges):
        faults.append("a circle of modules that use each other: " + ", ".join(group))
    return faults


def Main():
    root = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent)
    faults = Check(root)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} layering fault(s)")
        return 1
    print("layers kept: every include goes to its own folder or below, no circles")
    return 0


if __name__ == "__main__":
    sys.exit(Main())
