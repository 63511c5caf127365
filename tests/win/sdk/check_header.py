#!/usr/bin/env python3
"""Idmod.h declares exactly the exports of Idmod.def, each with the argument bytes of its entry
point, and the header tests call every one of them.

usage: check_header.py <Idmod.def> <Idmod.h> <test source>...
"""
import re
import sys


def def_exports(path):
    exports = {}
    for line in open(path, encoding="ascii"):
        match = re.match(r"\s*(\w+)=\w+@(\d+)\s+@\d+\s*$", line)
        if match:
            exports[match.group(1)] = int(match.group(2))
    return exports


def header_declarations(path):
    text = re.sub(r"/\*.*?\*/", " ", open(path, encoding="ascii").read(), flags=re.S)
    declarations = {}
    for name, params in re.findall(r"IDMOD_API\s+int\s+IDMOD_CALL\s+(\w+)\s*\(([^)]*)\)\s*;", text):
        params = params.strip()
        declarations[name] = 0 if params in ("", "void") else 4 * len(params.split(","))
    return declarations


def main():
    definition, header, *tests = sys.argv[1:]
    exports = def_exports(definition)
    declared = header_declarations(header)
    problems = []
    for name, size in sorted(exports.items()):
        if name not in declared:
            problems.append(f"Idmod.h does not declare {name}")
        elif declared[name] != size:
            problems.append(f"Idmod.h gives {name} {declared[name]} argument bytes, the DLL {size}")
    for name in sorted(set(declared) - set(exports)):
        problems.append(f"Idmod.h declares {name}, which Idmod.dll does not export")
    for test in tests:
        source = open(test, encoding="ascii").read()
        for name in sorted(exports):
            if not re.search(r"\b%s\b" % name, source):
                problems.append(f"{test} does not call {name}")
    for problem in problems:
        print(problem)
    print(f"{len(exports)} exports, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
