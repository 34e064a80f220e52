#!/usr/bin/env python3
"""Keeps the map of the code (docs/ARCHITECTURE.md) and the contributor's guide
(docs/CONTRIBUTING.md) true to the code.

Every name either page puts in backticks that reads as a code name (a class, a member, a
library, a variable) must occur in the sources, and every path it gives under a folder of
the repository must exist (a `*` in it may stand for anything). Texts with spaces and
placeholders (`<build>`, `<folder>`) are prose and are not checked. A failure lists the
names and paths the code no longer has.

    scripts/check-map.py [SOURCE_DIR]
"""
import glob
import os
import re
import sys

MAPS = [os.path.join("docs", "ARCHITECTURE.md"), os.path.join("docs", "CONTRIBUTING.md")]
# Where the names the map speaks of live.
CODE = ["src", "tests", "scripts", "cmake", "bench", "demo", "resources", "CMakeLists.txt",
        "test.sh", "run.sh"]
FOLDERS = ("src/", "tests/", "scripts/", "cmake/", "bench/", "demo/", "resources/", "docs/")
IDENTIFIER = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
NAME = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*(::[A-Za-z_][A-Za-z0-9_]*)*$")


def words_of_code(root):
    words = set()
    for entry in CODE:
        path = os.path.join(root, entry)
        files = [path] if os.path.isfile(path) else [
            os.path.join(folder, name) for folder, _, names in os.walk(path) for name in names]
        for name in files:
            try:
                with open(name, encoding="utf-8", errors="ignore") as f:
                    words.update(IDENTIFIER.findall(f.read()))
            except OSError:
                pass
    return words


def missing(root, page, words):
    with open(os.path.join(root, page), encoding="utf-8") as f:
        quoted = re.findall(r"`([^`\n]+)`", f.read())
    gone = []
    for text in sorted(set(quoted)):
        if " " in text or "<" in text:
            continue
        if text.startswith(FOLDERS):
            if not glob.glob(os.path.join(root, text.rstrip("/"))):
                gone.append(text)
            continue
        # A call keeps its name: `makeFirstResponder`, `MainWindow::makeFirstResponder()`.
        name = text.split("(", 1)[0]
        if NAME.match(name) and not all(part in words for part in name.split("::")):
            gone.append(text)
    return gone


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    root = os.path.abspath(root)
    words = words_of_code(root)
    failed = False
    for page in MAPS:
        for text in missing(root, page, words):
            print(f"{page} names `{text}`, which the code does not have", file=sys.stderr)
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
