#!/usr/bin/env python3
"""The tests of a cross-architecture tree that run under qemu: those whose command runs one of the
named programs or scripts, but those the skips file names (a ctest name pattern a line). Prints
ctest's -I argument (the tests by number; ctest numbers what -E leaves, so the skips are applied
here), or fails when none of the named programs has a test, so that a renamed test program is not
silently left out.

usage: qemu_tests.py <tree> <skips file> <program or script file name>...
"""
import json
import os
import re
import subprocess
import sys


def main():
    tree, skips_file, names = sys.argv[1], sys.argv[2], set(sys.argv[3:])
    with open(skips_file) as lines:
        skips = [re.compile(line.strip()) for line in lines
                 if line.strip() and not line.startswith("#")]
    listing = json.loads(subprocess.run(["ctest", "--test-dir", tree, "--show-only=json-v1"],
                                        check=True, capture_output=True, text=True).stdout)
    numbers, seen = [], set()
    for number, test in enumerate(listing["tests"], start=1):
        ran = {os.path.basename(part) for part in test.get("command", [])} & names
        seen |= ran
        if ran and not any(skip.search(test["name"]) for skip in skips):
            numbers.append(number)
    missing = names - seen
    if missing:
        print("qemu_tests: no test of %s in %s" % (", ".join(sorted(missing)), tree), file=sys.stderr)
        return 1
    print("0,0,0," + ",".join(str(n) for n in numbers))
    return 0


if __name__ == "__main__":
    sys.exit(main())
