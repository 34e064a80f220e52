#!/usr/bin/env python3
"""Keeps the libraries under src/ pointing one way.

Reads CMake's link graph of a configured build folder (cmake --graphviz) and fails on any
cycle among the libraries under src/ and on any link from a library to one above it in
LAYERS. The #include lines of src/ are held to the same order, since every library sees
every header. A failure names the offending link or line.

    scripts/check-layers.py BUILD_DIR    check the build folder's graph and src/
    scripts/check-layers.py --self-test  only the check's own test on a small bad graph

The self-test also runs before every check, so a check that lost its teeth fails too.
"""
import os
import re
import subprocess
import sys
import tempfile

# Lowest first: a library may link and include only libraries listed before it.
LAYERS = [
    "vyro_platform",
    "vyro_basekit",
    "vyro_networkmodel",
    "vyro_statisticsmodel",
    "vyro_uikit",
    "vyro_account",
    "vyro_browse",
    "vyro_search",
    "vyro_player",
    "vyro_app",
    "vyro_testhooks",  # only the client made for tests links it
]

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
NODE = re.compile(r'^\s*"(node\d+)"\s*\[\s*label\s*=\s*"([^"]*)"')
EDGE = re.compile(r'^\s*"(node\d+)"\s*->\s*"(node\d+)"')
LIBRARY = re.compile(r"vyro_library\(\s*(\w+)")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^/"]+)/')


def parse_dot(text):
    """The links of a graphviz file as (from, to) target names."""
    names, links = {}, set()
    for line in text.splitlines():
        node = NODE.match(line)
        if node:
            names[node.group(1)] = node.group(2)
            continue
        edge = EDGE.match(line)
        if edge:
            links.add(edge.groups())
    return {(names[a], names[b]) for a, b in links if a in names and b in names}


def find_cycle(libraries, links):
    """One cycle among the libraries as a list of names (first == last), or None."""
    out = {lib: sorted(b for a, b in links if a == lib and b in libraries) for lib in libraries}
    state = {}  # 1 on the current path, 2 done

    def visit(lib, path):
        state[lib] = 1
        path.append(lib)
        for nxt in out[lib]:
            if state.get(nxt) == 1:
                return path[path.index(nxt):] + [nxt]
            if nxt not in state:
                cycle = visit(nxt, path)
                if cycle:
                    return cycle
        path.pop()
        state[lib] = 2
        return None

    for lib in sorted(libraries):
        if lib not in state:
            cycle = visit(lib, [])
            if cycle:
                return cycle
    return None


def check_links(libraries, links, layers=LAYERS):
    """Problems with the links among `libraries`, one text each."""
    problems = []
    for lib in sorted(libraries - set(layers)):
        problems.append(f"{lib} is a library under src/ but has no place in the layer order")
    for lib in layers:
        if lib not in libraries:
            problems.append(f"{lib} is in the layer order but no library under src/ has that name")
    rank = {lib: i for i, lib in enumerate(layers)}
    for a, b in sorted(links):
        if a in libraries and b in libraries and a in rank and b in rank and rank[b] >= rank[a]:
            what = "itself" if a == b else f"{b}, which is above it"
            problems.append(f"link {a} -> {b}: {a} may not link {what}")
    cycle = find_cycle(libraries, {(a, b) for a, b in links if a in libraries and b in libraries})
    if cycle:
        problems.append("cycle: " + " -> ".join(cycle))
    return problems


def src_libraries():
    """{folder under src/: library name} from each folder's vyro_library() call."""
    found = {}
    src = os.path.join(ROOT, "src")
    for folder in sorted(os.listdir(src)):
        cmake = os.path.join(src, folder, "CMakeLists.txt")
        if os.path.isfile(cmake):
            with open(cmake, encoding="utf-8") as f:
                match = LIBRARY.search(f.read())
            if match:
                found[folder] = match.group(1)
    return found


def check_includes(folders, layers=LAYERS):
    """Problems with #include lines of src/ that reach a library above their own."""
    rank = {lib: i for i, lib in enumerate(layers)}
    problems = []
    for folder, lib in folders.items():
        base = os.path.join(ROOT, "src", folder)
        for dirpath, _, files in os.walk(base):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(dirpath, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        match = INCLUDE.match(line)
                        target = folders.get(match.group(1)) if match else None
                        if target and target != lib and rank.get(target, -1) > rank.get(lib, -1):
                            where = os.path.relpath(path, ROOT)
                            problems.append(f"{where}:{number}: {lib} may not include {target}")
    return problems


def graph_of(build_dir):
    """The link graph of a configured build folder, from cmake --graphviz."""
    with tempfile.TemporaryDirectory(dir=build_dir) as scratch:
        # One graph of the whole project; no per-target files beside it.
        with open(os.path.join(build_dir, "CMakeGraphVizOptions.cmake"), "w") as f:
            f.write("set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)\n"
                    "set(GRAPHVIZ_GENERATE_DEPENDERS FALSE)\n")
        dot = os.path.join(scratch, "links.dot")
        subprocess.run(["cmake", f"--graphviz={dot}", build_dir], check=True,
                       stdout=subprocess.DEVNULL)
        with open(dot, encoding="utf-8") as f:
            return parse_dot(f.read())


SELF_TEST_DOT = """digraph "layers" {
    "node0" [ label = "vyro_platform", shape = octagon ];
    "node1" [ label = "vyro_uikit", shape = octagon ];
    "node2" [ label = "vyro_account", shape = octagon ];
    "node3" [ label = "vyro_app", shape = octagon ];
    "node4" [ label = "Qt6::Widgets", shape = doubleoctagon ];
    "node1" -> "node0" [ style = solid ]
    "node1" -> "node4"  // vyro_uikit -> Qt6::Widgets
    "node2" -> "node3"  // vyro_account -> vyro_app
    "node3" -> "node2"  // vyro_app -> vyro_account
}
"""


def self_test():
    layers = ["vyro_platform", "vyro_uikit", "vyro_account", "vyro_app"]
    libraries = set(layers)
    links = parse_dot(SELF_TEST_DOT)
    expected = [
        "link vyro_account -> vyro_app: vyro_account may not link vyro_app, which is above it",
        "cycle: vyro_account -> vyro_app -> vyro_account",
    ]
    got = check_links(libraries, links, layers)
    good = {link for link in links if link != ("vyro_account", "vyro_app")}
    missing_layer = check_links(libraries | {"vyro_extra"}, good, layers)
    failures = []
    if got != expected:
        failures.append(f"bad graph gave {got}")
    if check_links(libraries, good, layers):
        failures.append(f"good graph gave {check_links(libraries, good, layers)}")
    if missing_layer != ["vyro_extra is a library under src/ but has no place in the layer order"]:
        failures.append(f"library without a layer gave {missing_layer}")
    return failures


def main(argv):
    failures = self_test()
    if failures:
        print("check-layers: the self-test failed: " + "; ".join(failures), file=sys.stderr)
        return 2
    if argv[1:] == ["--self-test"]:
        print("check-layers: self-test passed")
        return 0
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    folders = src_libraries()
    libraries = set(folders.values())
    problems = check_links(libraries, graph_of(os.path.abspath(argv[1])))
    problems += check_includes(folders)
    for problem in problems:
        print("check-layers: " + problem, file=sys.stderr)
    if problems:
        print("check-layers: order, lowest first: " + ", ".join(LAYERS), file=sys.stderr)
        return 1
    print(f"check-layers: {len(libraries)} libraries under src/ point one way")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
