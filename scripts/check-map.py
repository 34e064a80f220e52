#!/usr/bin/env python3
"""Keeps the map of the code (docs/ARCHITECTURE.md) and the contributor's guide
(docs/CONTRIBUTING.md) true to the code.

Every name either page puts in backticks that reads as a code name (a class, a member, a
library, a variable) must occur in the sources, and every path it gives under a folder of
the repository must exist (a `*` in it may stand for anything). A qualified name is checked
as a whole: `A::b` needs a `b` declared in the class, struct, enum or namespace `A` of a C++
source, or `A::b` written out there (a definition, a use). Texts with spaces and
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
QUALIFIED = re.compile(r"\b([A-Za-z_]\w*)\s*::\s*(~?[A-Za-z_]\w*)")
CXX = (".h", ".hpp", ".cpp", ".cc")
# What opens a scope whose name members are qualified with; an enum that is not a class
# puts its values in the enclosing scope too.
SCOPE = re.compile(r"\b(class|struct|namespace|enum\s+class|enum\s+struct|enum)\s+"
                   r"(?:\[\[[^\]]*\]\]\s*)?([A-Za-z_]\w*)[^;{}()]*$")
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)
STRING = re.compile(r'"(?:\\.|[^"\\\n])*"')


def scoped_names(text):
    """The `Scope::name` pairs a C++ source declares or writes out."""
    text = STRING.sub('""', COMMENT.sub(" ", text))
    pairs = {f"{a}::{b}" for a, b in QUALIFIED.findall(text)}
    # Each brace opens a scope: named (a class, struct, enum, namespace) or not (a body).
    stack = []  # per open brace: (names it gives its members, transparent enum)
    start = 0
    for match in re.finditer(r"[{};]", text):
        piece = text[start:match.start()]
        owners = []
        for entry in reversed(stack):
            if entry is None:
                break
            owners.extend(entry[0])
            if not entry[1]:
                break
        for word in IDENTIFIER.findall(piece):
            for owner in owners:
                pairs.add(f"{owner}::{word}")
        if match.group() == "{":
            head = SCOPE.search(piece.split(";")[-1])
            if head:
                enum_plain = head.group(1) == "enum"
                stack.append(([head.group(2)], enum_plain))
            else:
                stack.append(None)
        elif match.group() == "}" and stack:
            stack.pop()
        start = match.end()
    return pairs


def words_of_code(root):
    words, pairs = set(), set()
    for entry in CODE:
        path = os.path.join(root, entry)
        files = [path] if os.path.isfile(path) else [
            os.path.join(folder, name) for folder, _, names in os.walk(path) for name in names]
        for name in files:
            try:
                with open(name, encoding="utf-8", errors="ignore") as f:
                    text = f.read()
            except OSError:
                continue
            words.update(IDENTIFIER.findall(text))
            if name.endswith(CXX):
                pairs |= scoped_names(text)
    return words, pairs


def known(name, words, pairs):
    parts = name.split("::")
    if not all(part in words for part in parts):
        return False
    return all(f"{a}::{b}" in pairs for a, b in zip(parts, parts[1:]))


def missing(root, page, words, pairs):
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
        if NAME.match(name) and not known(name, words, pairs):
            gone.append(text)
    return gone


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    root = os.path.abspath(root)
    words, pairs = words_of_code(root)
    failed = False
    for page in MAPS:
        for text in missing(root, page, words, pairs):
            print(f"{page} names `{text}`, which the code does not have", file=sys.stderr)
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
