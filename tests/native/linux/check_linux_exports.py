#!/usr/bin/env python3
"""Checks libidmod.so's dynamic symbol table against the published catalogue.

Every catalogue name must be defined as a function, nothing else may be exported, and names that
share an entry point on Windows (the catalogue's same-as) must share one address here too.

usage: check_linux_exports.py <nm> <libidmod.so> <catalogue>
"""
import subprocess
import sys


def exported_symbols(listing):
    """{name: (address, kind)} of the symbols that nm -D lists as visible to other modules. A
    lower-case kind is a local symbol (MIPS keeps some in the dynamic symbol table, as the ABI
    asks), which no host can bind; u, v and w (unique and weak) are global."""
    exported = {}
    for line in listing.splitlines():
        fields = line.split()
        if len(fields) < 3:
            continue
        address, kind, name = fields[:3]
        if kind.islower() and kind not in "uvw":
            continue
        exported[name] = (address, kind)
    return exported


def main():
    nm, library, catalogue = sys.argv[1:4]
    expected = set()
    shared = []
    for line in open(catalogue, encoding="utf-8"):
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        _, name, *alias = line.split()
        expected.add(name)
        if alias:
            shared.append((name, alias[0].removeprefix("same-as=")))
    listing = subprocess.run([nm, "-D", "--defined-only", library], check=True,
                             capture_output=True, text=True).stdout
    exported = exported_symbols(listing)
    failures = []
    for name in sorted(expected):
        if name not in exported:
            failures.append(f"missing export {name}")
        elif exported[name][1] != "T":
            failures.append(f"{name} is of kind {exported[name][1]}, not a function")
    for name in sorted(set(exported) - expected):
        failures.append(f"unexpected export {name}")
    for name, other in shared:
        if name in exported and other in exported and exported[name][0] != exported[other][0]:
            failures.append(f"{name} and {other} must be one entry point")
    for failure in failures:
        print(failure)
    print(f"libidmod.so: {len(expected)} exports checked, {len(failures)} problems")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
