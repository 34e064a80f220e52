#!/usr/bin/env python3
"""scripts/check-map.py on a small tree of its own: qualified names pass only when the
scope named declares or writes out the member, whatever else has a member of that name."""
import os
import subprocess
import sys
import tempfile

HEADER = """namespace Space {
void call();
constexpr int kValue = 1;
}
class Thing {
public:
    enum Kind { Plain, Fancy };
    enum class Mode { On };
    void takeView();
    struct Inner { int depth; };
private:
    void helper() { int local = 0; (void)local; }
};
"""
SOURCE = """// Thing::commented is not code.
void Thing::takeView() { Space::call(); }
void other() { int takeSpare = 0; const char *text = "Thing::quoted"; }
"""
# name -> whether the map may name it
CASES = {
    "Thing::takeView": True,
    "Thing::Inner::depth": True,
    "Space::call": True,
    "Space::kValue": True,
    "Thing::Plain": True,            # an enum's value in its class
    "Thing::Kind::Fancy": True,
    "Thing::Mode::On": True,
    "Thing::helper()": True,
    "Thing::takeSpare": False,       # a word of the code, but no member of Thing
    "Space::takeView": False,        # a member of another scope
    "Thing::Mode::Plain": False,     # an enum class keeps its values to itself
    "Thing::local": False,           # a local of a member's body
    "Thing::commented": False,
    "Thing::quoted": False,
}


def main():
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                          "check-map.py")
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, "docs"))
        os.makedirs(os.path.join(root, "src"))
        with open(os.path.join(root, "src", "thing.h"), "w") as f:
            f.write(HEADER)
        with open(os.path.join(root, "src", "thing.cpp"), "w") as f:
            f.write(SOURCE)
        with open(os.path.join(root, "docs", "ARCHITECTURE.md"), "w") as f:
            f.write("\n".join("- `%s`" % name for name in CASES) + "\n")
        open(os.path.join(root, "docs", "CONTRIBUTING.md"), "w").close()
        done = subprocess.run([sys.executable, script, root], capture_output=True, text=True)
    flagged = {line.split("`")[1] for line in done.stderr.splitlines() if "`" in line}
    wrong = [name for name, ok in CASES.items() if ok == (name in flagged)]
    for name in wrong:
        print("%s: %s" % (name, "flagged" if name in flagged else "not flagged"), file=sys.stderr)
    if done.returncode != (0 if all(CASES.values()) else 1):
        print("exit status %d" % done.returncode, file=sys.stderr)
        return 1
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
