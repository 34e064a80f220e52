#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets from what the project already has.

fuzz_json_mapping: every answer under demo/, prefixed with the selector byte of the model
class its endpoint maps to (the class that declares the endpoint's path).
fuzz_archive: a file saved by each store (the target writes them itself).
fuzz_contentdecoder: a body in each coding, gzip of two members, zstd of two frames, a gzip
bomb, and windows larger than the client keeps (the target writes them).
fuzz_picture: two of the demo's posters, small (from the demo service of a client build, its
vyro_fakeservice), the first in the other raster formats, and small hostile pictures (the
target writes those itself).

Usage: tests/fuzz/seed-corpus.py <fuzz build folder> [<client build folder>, default build-test]
Rerun it when a model class is added or renamed: the selector bytes follow the class names.
"""
import os
import pathlib
import re
import subprocess
import sys
import tempfile
import time
import urllib.request

ROOT = pathlib.Path(__file__).resolve().parents[2]
CORPUS = ROOT / "tests" / "fuzz" / "corpus"


def endpoint_classes():
    """Maps each endpoint path declared in a model class's header to the class."""
    found = {}
    declared = re.compile(r'(?:Path = QStringLiteral\(|kPath = )"/?([^"]+)"')
    for header in (ROOT / "src").rglob("*.h"):
        text = header.read_text(encoding="utf-8")
        cls = re.search(r"VYRO_MODEL\((\w+),", text)
        if not cls:
            continue
        for path in declared.findall(text):
            found[path] = cls.group(1)
    return found


def main():
    build = pathlib.Path(sys.argv[1]).resolve()
    listing = subprocess.run([str(build / "fuzz_json_mapping")], check=True, capture_output=True,
                             text=True, env={**os.environ, "VYRO_FUZZ_LIST_CLASSES": "1"}).stdout
    selector = {name: int(index) for index, name in (line.split() for line in listing.splitlines())}
    endpoints = endpoint_classes()

    json_dir = CORPUS / "fuzz_json_mapping"
    json_dir.mkdir(parents=True, exist_ok=True)
    demo = ROOT / "demo"
    for answer in sorted(demo.rglob("*.json")):
        relative = answer.relative_to(demo).as_posix()
        matches = [p for p in endpoints if relative.startswith(p + "/") or relative.startswith(p + ".")]
        if not matches:
            continue
        cls = endpoints[max(matches, key=len)]
        name = relative[: -len(".json")].replace("/", "_").replace("=", "-") or "root"
        (json_dir / f"{cls}-{name}").write_bytes(bytes([selector[cls]]) + answer.read_bytes())

    for target in ("fuzz_archive", "fuzz_contentdecoder"):
        subprocess.run([str(build / target)], check=True,
                       env={**os.environ, "VYRO_FUZZ_WRITE_SEEDS": str(CORPUS / target)})

    client = pathlib.Path(sys.argv[2] if len(sys.argv) > 2 else ROOT / "build-test").resolve()
    pictures = CORPUS / "fuzz_picture"
    pictures.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        port_file = pathlib.Path(work) / "port"
        service = subprocess.Popen([str(client / "tests" / "support" / "vyro_fakeservice"),
                                    "--root", str(demo), "--port-file", str(port_file)],
                                   stdout=subprocess.DEVNULL)
        try:
            deadline = time.monotonic() + 10
            while not port_file.exists() and time.monotonic() < deadline:
                time.sleep(0.05)
            base = "http://127.0.0.1:" + port_file.read_text().strip()
            for name, path in (("demo-poster.png", "/poster/96x128/1f8a9e/VyroTV.png"),
                               ("demo-badge.png", "/poster/44x22/f88e1b/VIP.png")):
                with urllib.request.urlopen(base + path, timeout=10) as answer:
                    (pictures / name).write_bytes(answer.read())
        finally:
            service.terminate()
            service.wait(timeout=10)
    subprocess.run([str(build / "fuzz_picture")], check=True,
                   env={**os.environ, "VYRO_FUZZ_WRITE_SEEDS": str(pictures)})


if __name__ == "__main__":
    main()
