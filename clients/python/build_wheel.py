#!/usr/bin/env python3
"""Writes the wheel of the idmod package for one platform, with the library inside the package
(idmod/lib/), from pyproject.toml and the package's sources; no network, no build backend.

usage: build_wheel.py --platform linux_x86_64|win32|win_amd64 --library FILE --out DIR
"""

from __future__ import annotations

import argparse
import os
import shutil
import sys
import tempfile
import tomllib
from pathlib import Path

from wheel.wheelfile import WheelFile

HERE = Path(__file__).resolve().parent
PLATFORMS = {
    "linux_x86_64": ("libidmod.so", "Operating System :: POSIX :: Linux"),
    "win32": ("Idmod.dll", "Operating System :: Microsoft :: Windows"),
    "win_amd64": ("Idmod.dll", "Operating System :: Microsoft :: Windows"),
}


def metadata(project: dict, platform: str) -> str:
    lines = [
        "Metadata-Version: 2.1",
        f"Name: {project['name']}",
        f"Version: {project['version']}",
        f"Summary: {project['description']}",
        f"License: {project['license']['text']}",
        f"Requires-Python: {project['requires-python']}",
    ]
    system = PLATFORMS[platform][1]
    # The wheel serves one platform: the other system's classifier would say otherwise.
    lines += [f"Classifier: {c}" for c in project.get("classifiers", [])
              if not c.startswith("Operating System ::") or c == system]
    lines.append("Description-Content-Type: text/markdown")
    readme = (HERE / project["readme"]).read_text(encoding="utf-8")
    return "\n".join(lines) + "\n\n" + readme


def build(platform: str, library: Path, out: Path) -> Path:
    project = tomllib.loads((HERE / "pyproject.toml").read_text(encoding="utf-8"))["project"]
    name, version = project["name"], project["version"]
    tag = f"py3-none-{platform}"
    dist_info = f"{name}-{version}.dist-info"
    out.mkdir(parents=True, exist_ok=True)
    target = out / f"{name}-{version}-{tag}.whl"
    # One source commit gives one wheel: the entries carry a fixed time.
    os.environ.setdefault("SOURCE_DATE_EPOCH", "1767225600")
    with tempfile.TemporaryDirectory() as work:
        tree = Path(work)
        package = tree / "idmod"
        shutil.copytree(HERE / "idmod", package,
                        ignore=shutil.ignore_patterns("__pycache__", "*.pyc", "lib"))
        (package / "lib").mkdir()
        shutil.copyfile(library, package / "lib" / PLATFORMS[platform][0])
        info = tree / dist_info
        info.mkdir()
        (info / "METADATA").write_text(metadata(project, platform), encoding="utf-8")
        (info / "WHEEL").write_text(
            "Wheel-Version: 1.0\nGenerator: idmod build_wheel.py\nRoot-Is-Purelib: false\n"
            f"Tag: {tag}\n", encoding="utf-8")
        (info / "top_level.txt").write_text("idmod\n", encoding="utf-8")
        if target.exists():
            target.unlink()
        with WheelFile(str(target), "w") as wheel:
            for path in sorted(tree.rglob("*")):
                if path.is_file():
                    wheel.write(str(path), path.relative_to(tree).as_posix())
    return target


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--platform", required=True, choices=sorted(PLATFORMS))
    parser.add_argument("--library", required=True, type=Path)
    parser.add_argument("--out", required=True, type=Path)
    arguments = parser.parse_args()
    print(build(arguments.platform, arguments.library, arguments.out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
