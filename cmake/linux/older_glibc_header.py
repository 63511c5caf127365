#!/usr/bin/env python3
"""Writes the header that binds every C library name to the version an older glibc has, for a
sysroot whose C library is newer than the desks it builds for (mips64el's Debian 12 sysroot, glibc
2.36, built for glibc 2.31).

For each name that the sysroot's C libraries export with a default version above the cap and also
with a version at or below it, the header holds a `.symver` directive that binds the name to the
newest of those older versions: the one a build against the older glibc would have bound. Names
the older glibc moved into libc.so.6 later (pthread_create, dlopen, ... in 2.34) keep their old
versions there, so the directive is enough; the binaries also name libpthread.so.0 and libdl.so.2,
where the older glibc keeps them. Names with no version at or below the cap are left out: they
either have a replacement in OlderGlibc.c or fail the needs check.

usage: older_glibc_header.py <sysroot> <triplet> <cap, e.g. 2.31> <header to write>
"""
import os
import re
import subprocess
import sys

LIBRARIES = ["libc.so.6", "libm.so.6", "libpthread.so.0", "libdl.so.2", "librt.so.1",
             "libutil.so.1", "libresolv.so.2", "libanl.so.1"]


def as_tuple(version):
    return tuple(int(part) for part in version.split("."))


def exported_versions(path):
    """{name: (default version or None, [every GLIBC_ version])} of the library's defined names."""
    table = {}
    listing = subprocess.run(["readelf", "--dyn-syms", "--wide", path], check=True,
                             capture_output=True, text=True).stdout
    for line in listing.splitlines():
        fields = line.split()
        if len(fields) < 8 or fields[6] == "UND":
            continue
        match = re.fullmatch(r"([A-Za-z_][A-Za-z0-9_]*)(@@?)GLIBC_(\d+(?:\.\d+)+)", fields[7])
        if not match:
            continue
        name, at, version = match.groups()
        default, versions = table.setdefault(name, (None, []))
        versions.append(version)
        if at == "@@":
            table[name] = (version, versions)
    return table


def main():
    sysroot, triplet, cap, header = sys.argv[1:5]
    cap_tuple = as_tuple(cap)
    directives = {}
    for library in LIBRARIES:
        path = None
        for folder in ("lib/" + triplet, "usr/lib/" + triplet):
            candidate = os.path.join(sysroot, folder, library)
            if os.path.exists(candidate):
                path = candidate
                break
        if path is None:
            continue
        for name, (default, versions) in sorted(exported_versions(path).items()):
            # A name with no default version is a compatibility name no header declares.
            if default is None or as_tuple(default) <= cap_tuple:
                continue
            older = [v for v in versions if as_tuple(v) <= cap_tuple]
            if older:
                directives[name] = max(older, key=as_tuple)
    lines = ["/* Made by cmake/linux/older_glibc_header.py from the sysroot's C library: each name",
             " * bound to the newest version it has at or below GLIBC_%s. OlderGlibc.c, which defines" % cap,
             " * replacements under some of these names, binds its own calls by the versions below. */",
             "#ifndef IDMOD_OLDER_GLIBC_SHIMS"]
    for name in sorted(directives):
        lines.append('__asm__(".symver %s,%s@GLIBC_%s");' % (name, name, directives[name]))
    lines.append("#else")
    for name in sorted(directives):
        lines.append('#define IDMOD_OLDER_GLIBC_VERSION_%s "GLIBC_%s"' % (name, directives[name]))
    lines.append("#endif")
    os.makedirs(os.path.dirname(header) or ".", exist_ok=True)
    with open(header + ".partial", "w") as out:
        out.write("\n".join(lines) + "\n")
    os.replace(header + ".partial", header)
    print("older_glibc_header: %d names bound at or below GLIBC_%s" % (len(directives), cap))


if __name__ == "__main__":
    sys.exit(main())
