#!/usr/bin/env python3
"""What the shipped Linux binaries ask of the desk's libraries: every version they need (readelf's
version needs: GLIBC_, GLIBCXX_, CXXABI_, GCC_, ...) and every library they name must be there in
the sysroot they were built against, and no GLIBC_ version may be above the cap.

With an older sysroot (--older, a Debian 11 one, of any architecture: the names are the same),
the binaries were built against a newer C library than the desks' (mips64el): then every name a
binary takes from the desk's libraries must also be defined by one of the libraries it names in
that older sysroot, so that an older loader finds each one where the binary looks (pthread_create
in libpthread.so.0, dlopen in libdl.so.2, cairo's and harfbuzz's names in their older releases).

usage: check_library_needs.py <bin folder> <sysroot> <highest glibc, e.g. 2.31> [--older <sysroot>]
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


def imported_names(path):
    """The names the binary needs from other objects, without the weak ones (which may be absent)."""
    names = set()
    for line in readelf("--dyn-syms", "--wide", path).splitlines():
        fields = line.split()
        if len(fields) >= 8 and fields[6] == "UND" and fields[4] != "WEAK":
            names.add(fields[7].split("@")[0])
    return names


def defined_names(path):
    names = set()
    for line in readelf("--dyn-syms", "--wide", path).splitlines():
        fields = line.split()
        if len(fields) >= 8 and fields[6] != "UND":
            names.add(fields[7].split("@")[0])
    return names


def find_older(older, library):
    """The older sysroot's library of that name; the loader goes by another name on each
    architecture (ld.so.1, ld-linux-x86-64.so.2, ld-linux-aarch64.so.1)."""
    if re.fullmatch(r"ld(-linux[^.]*)?\.so(\.\d+)*", library):
        for root in ("lib", "usr/lib"):
            for folder, _, files in os.walk(os.path.join(older, root)):
                for name in sorted(files):
                    if re.fullmatch(r"ld-linux.*\.so\.\d+", name):
                        return os.path.realpath(os.path.join(folder, name))
        return None
    return find_in_sysroot(older, library)


def older_faults(name, path, bin_folder, older, cache):
    """Each name the binary imports, looked up in the older sysroot's libraries it names."""
    offered = set()
    for library in needed_libraries(path):
        shipped = os.path.join(bin_folder, library)
        found = shipped if os.path.exists(shipped) else find_older(older, library)
        if found is None:
            return ["%s needs %s, which the older sysroot does not have" % (name, library)]
        if found not in cache:
            cache[found] = defined_names(found)
        offered |= cache[found]
    return ["%s takes %s, which none of its libraries has in the older sysroot" % (name, symbol)
            for symbol in sorted(imported_names(path) - offered)]


def as_tuple(version):
    return tuple(int(part) for part in version.split("."))


def main():
    bin_folder, sysroot, cap = sys.argv[1:4]
    older = sys.argv[5] if len(sys.argv) > 5 and sys.argv[4] == "--older" else None
    faults, highest, older_cache = [], {}, {}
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
        if older:
            faults.extend(older_faults(name, path, bin_folder, older, older_cache))
    for name in SHIPPED:
        if name in highest:
            print("%-16s needs at most GLIBC_%s" % (name, highest[name]))
    for fault in faults:
        print("FAULT: " + fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
