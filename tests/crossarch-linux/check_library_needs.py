#!/usr/bin/env python3
"""What the shipped Linux binaries ask of the desk's libraries: every version they need (readelf's
version needs: GLIBC_, GLIBCXX_, CXXABI_, GCC_, ...) and every library they name must be there in
the sysroot they were built against, and no GLIBC_ version may be above the cap.

usage: check_library_needs.py <bin folder> <sysroot> <highest glibc, e.g. 2.31>
Exit 0 when every binary passes; each fault is printed.
"""
import os
import re
import subprocess
import sys

SHIPPED = ["libidmod.so", "libsdtapi_U.so", "libsdtapi_D.so", "libWltRS.so", "read-card",
           "idmod-service"]


def readelf(*args):
    return subprocess.run(["readelf", *args], check=True, capture_output=True, text=True).stdout


def version_needs(path):
    """{library file: {version names}} from the binary's .gnu.version_r."""
    needs, current = {}, None
    for line in readelf("-V", "--wide", path).splitlines():
        file_match = re.search(r"Version: \d+\s+File: (\S+)", line)
        if file_match:
            current = needs.setdefault(file_match.group(1), set())
            continue
        name_match = re.search(r"Name: (\S+)\s+Flags", line)
        if name_match and current is not None:
            current.add(name_match.group(1))
    return needs


def needed_libraries(path):
    return re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", readelf("-d", "--wide", path))


def version_definitions(path):
    return set(re.findall(r"Name: (\S+)", readelf("-V", "--wide", path).split(".gnu.version_r")[0]))


def find_in_sysroot(sysroot, name):
    for root in ("lib", "usr/lib"):
        base = os.path.join(sysroot, root)
        for folder in [base] + [os.path.join(base, d) for d in sorted(os.listdir(base))
                                if os.path.isdir(os.path.join(base, d))]:
            candidate = os.path.join(folder, name)
            if os.path.exists(candidate):
                return os.path.realpath(candidate)
    return None


def as_tuple(version):
    return tuple(int(part) for part in version.split("."))


def main():
    bin_folder, sysroot, cap = sys.argv[1:4]
    faults, highest = [], {}
    # The programs load the library by its soname, which ships beside it.
    shipped_here = set(SHIPPED) | {"libidmod.so.1"}
    for name in SHIPPED:
        path = os.path.join(bin_folder, name)
        if not os.path.exists(path):
            faults.append("%s: missing" % name)
            continue
        for library in needed_libraries(path):
            if library not in shipped_here and find_in_sysroot(sysroot, library) is None:
                faults.append("%s needs %s, which the sysroot does not have" % (name, library))
        for library, versions in version_needs(path).items():
            for version in versions:
                glibc = re.fullmatch(r"GLIBC_(\d+(?:\.\d+)+)", version)
                if glibc:
                    if as_tuple(glibc.group(1)) > as_tuple(highest.get(name, "0")):
                        highest[name] = glibc.group(1)
                    if as_tuple(glibc.group(1)) > as_tuple(cap):
                        faults.append("%s needs %s from %s, above GLIBC_%s" % (name, version, library, cap))
            if library in shipped_here:
                continue
            found = find_in_sysroot(sysroot, library)
            if found is None:
                faults.append("%s needs %s, which the sysroot does not have" % (name, library))
                continue
            missing = versions - version_definitions(found)
            if missing:
                faults.append("%s needs %s of %s, which the sysroot's does not define" % (
                    name, ", ".join(sorted(missing)), library))
    for name in SHIPPED:
        if name in highest:
            print("%-16s needs at most GLIBC_%s" % (name, highest[name]))
    for fault in faults:
        print("FAULT: " + fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
