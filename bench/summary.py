"""Puts the figures of one scripts/bench --arch all run side by side: one column per build, from
the "key=value" results each host (and clients/python/bench_read.py) wrote, and the targets met
or missed. Prints a Markdown table, as docs/performance.md records it.

    summary.py ARCH=RESULTS_FILE ...      e.g. summary.py x86=build/bench-x86.txt linux=...
"""

from __future__ import annotations

import sys
from pathlib import Path
from typing import Callable, Dict, List, Optional, Tuple

KINDS = ["resident", "foreign-old", "permit-hk", "foreign-new"]
NAMES = {"x86": "x86 (wine32)", "x64": "x64 (wine64)", "linux": "Linux x86_64"}
Row = Dict[str, str]


class Build:
    def __init__(self, arch: str, path: Path) -> None:
        self.arch = arch
        self.lines: List[Tuple[str, Row]] = []
        if path.exists():
            for line in path.read_text(encoding="utf-8").splitlines():
                words = line.split()
                if words:
                    self.lines.append(
                        (words[0], dict(w.split("=", 1) for w in words[1:] if "=" in w)))

    def all(self, section: str) -> List[Row]:
        return [row for name, row in self.lines if name == section]

    def one(self, section: str, **match: str) -> Optional[Row]:
        for row in self.all(section):
            if all(row.get(key) == value for key, value in match.items()):
                return row
        return None

    def number(self, section: str, key: str, **match: str) -> Optional[float]:
        row = self.one(section, **match)
        return float(row[key]) if row is not None and key in row else None

    def read(self, kind: str, mode: int, key: str) -> Optional[float]:
        return self.number("read", key, kind=kind, mode=str(mode))

    def memory(self, section: str) -> Optional[float]:
        row = self.one(section)
        if row is None:
            return None
        for prefix in ("private", "memory"):
            if f"{prefix}_before" in row:
                return (float(row[f"{prefix}_after"]) - float(row[f"{prefix}_before"])) / 2**20
        return None


def fixed(value: Optional[float], digits: int = 2) -> str:
    return "-" if value is None else f"{value:.{digits}f}"


def millions(value: Optional[float]) -> str:
    return "-" if value is None else f"{value / 1e6:.2f} M"


def kinds(build: Build, mode: int, key: str, digits: int = 2) -> str:
    return " / ".join(fixed(build.read(kind, mode, key), digits) for kind in KINDS)


def span(values: List[Optional[float]], digits: int) -> str:
    present = [v for v in values if v is not None]
    if not present:
        return "-"
    low, high = min(present), max(present)
    return f"{low:.{digits}f}" if low == high else f"{low:.{digits}f} to {high:.{digits}f}"


def verdict(met: Optional[bool]) -> str:
    return "-" if met is None else ("met" if met else "MISSED")


def ratio_target(build: Build, mode: int) -> str:
    ratios = [build.read(kind, mode, "ratio") for kind in KINDS]
    present = [r for r in ratios if r is not None]
    if not present:
        return "-"
    return f"{verdict(max(present) <= 1.25)} ({span(ratios, 2)})"


def main(arguments: List[str]) -> int:
    builds = []
    for argument in arguments:
        arch, _, path = argument.partition("=")
        builds.append(Build(arch, Path(path)))
    if not builds:
        print(__doc__, file=sys.stderr)
        return 2

    rows: List[Tuple[str, Callable[[Build], str]]] = []
    for mode in (1, 3):
        rows += [
            (f"mode {mode} median, ms ({' / '.join(KINDS)})", lambda b, m=mode: kinds(b, m, "median")),
            (f"mode {mode} floor, ms", lambda b, m=mode: kinds(b, m, "floor")),
            (f"mode {mode} ratio (target 1.25)", lambda b, m=mode: kinds(b, m, "ratio", 3)),
            (f"mode {mode} net ratio (module taken out)", lambda b, m=mode: kinds(b, m, "net", 3)),
        ]
    rows.append(("mode 4 median, ms", lambda b: kinds(b, 4, "median")))

    def accessor(name: str) -> Callable[[Build], str]:
        return lambda b: " / ".join(
            millions(b.number("accessor", "rate", name=name, buffer=where))
            for where in ("heap", "stack"))

    rows += [
        ("`GetPeopleNameU` heap / stack, calls/s (targets 1 M / 10 M)", accessor("GetPeopleNameU")),
        ("`GetPeopleName` heap / stack, calls/s", accessor("GetPeopleName")),
        ("`GetBMPData`, `Getbase64JpgData` calls/s", lambda b: ", ".join(
            millions(b.number("accessor", "rate", name=name))
            for name in ("GetBMPData", "Getbase64JpgData"))),
    ]

    def reload_cycle(build: Build) -> str:
        cycle = build.number("reloads", "median")
        warm = build.read("resident", 1, "median")
        if cycle is None:
            return "-"
        return f"{cycle:.2f}; {cycle / warm:.2f}" if warm else f"{cycle:.2f}"

    def cold(build: Build) -> str:
        if build.one("cold") is None:
            return "-"
        return f"{fixed(build.number('cold', 'load'))}; {fixed(build.number('cold', 'first'))}"

    def endurance(build: Build) -> str:
        reads = build.number("endurance", "reads")
        seconds = build.number("endurance", "seconds")
        growth = build.memory("endurance")
        if reads is None:
            return "-"
        return f"{reads:.0f}, {fixed(seconds, 0)} s, {growth:+.3f} MiB" if growth is not None else "-"

    def python(build: Build) -> str:
        row = build.one("python", mode="3")
        if row is None:
            return "-"
        return f"{float(row['median']):.3f} / {float(row['raw']):.3f}; {float(row['ratio']):.3f}"

    def load(build: Build) -> str:
        row = build.one("run")
        if row is None:
            return "-"
        return f"{row.get('load_start', '-').replace(',', ', ')}; {row.get('load_end', '-').replace(',', ', ')}"

    def duration(build: Build) -> str:
        row = build.one("run")
        return "-" if row is None else f"{float(row['seconds']) / 60:.1f} min"

    rows += [
        ("reload cycle median, ms; times a warm mode-1 read (target 1.3 under wine)", reload_cycle),
        ("reloads: memory growth, MiB", lambda b: fixed(b.memory("reloads"), 3)),
        ("new process: load and open; first mode-1 read, ms (target 8)", cold),
        ("endurance: reads, seconds, memory growth", endurance),
        ("Python `Reader.read(3)` / raw calls, ms; ratio (target 1.3)", python),
        ("load average at the start; at the end", load),
        ("time of the build's run (soaks included when run)", duration),
    ]

    print("| | " + " | ".join(NAMES.get(b.arch, b.arch) for b in builds) + " |")
    print("|---|" + "---|" * len(builds))
    for title, cell in rows:
        print(f"| {title} | " + " | ".join(cell(b) for b in builds) + " |")

    def accessor_target(build: Build, where: str, floor: float) -> str:
        rates = [build.number("accessor", "rate", name=name, buffer=where)
                 for name in ("GetPeopleNameU", "GetPeopleName")]
        present = [r for r in rates if r is not None]
        if not present:
            return "-"
        return f"{verdict(min(present) >= floor)} ({', '.join(millions(r) for r in present)})"

    def reload_target(build: Build) -> str:
        cycle = build.number("reloads", "median")
        warm = build.read("resident", 1, "median")
        if build.arch == "linux" or cycle is None or not warm:
            return "(no target)" if cycle is not None and warm else "-"
        return f"{verdict(cycle / warm <= 1.3)} ({cycle / warm:.2f})"

    def first_target(build: Build) -> str:
        first = build.number("cold", "first")
        return "-" if first is None else f"{verdict(first <= 8.0)} ({first:.2f} ms)"

    def python_target(build: Build) -> str:
        ratio = build.number("python", "ratio", mode="3")
        return "-" if ratio is None else f"{verdict(ratio <= 1.3)} ({ratio:.3f})"

    targets = [
        ("mode 1 at most 1.25 times its floor", lambda b: ratio_target(b, 1)),
        ("mode 3 at most 1.25 times its floor", lambda b: ratio_target(b, 3)),
        ("text accessors, heap buffer, at least 1 M calls/s",
         lambda b: accessor_target(b, "heap", 1e6)),
        ("text accessors, stack buffer, at least 10 M calls/s",
         lambda b: accessor_target(b, "stack", 1e7)),
        ("load plus first read at most 1.3 times a warm read (wine)", reload_target),
        ("a new process's first mode-1 read at most 8 ms", first_target),
        ("`Reader.read()` in mode 3 at most 1.3 times the raw calls", python_target),
    ]
    print()
    print("| Target | " + " | ".join(b.arch for b in builds) + " |")
    print("|---|" + "---|" * len(builds))
    for title, cell in targets:
        print(f"| {title} | " + " | ".join(cell(b) for b in builds) + " |")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
