#!/usr/bin/env python3
"""Checks Idmod.dll's export table against the published catalogue.

Every expected name must be exported under its ordinal, nothing else may be
exported, names that share an entry point must share one address, the DLL
may import nothing but Windows system libraries, and it must be built for
the architecture given (x86 or x64).

usage: check_exports.py <objdump> <Idmod.dll> <catalogue> <x86|x64>
"""
import re
import subprocess
import sys

SYSTEM_DLLS = {
    "kernel32.dll", "user32.dll", "gdi32.dll", "gdiplus.dll", "msvcrt.dll", "ole32.dll",
    "oleaut32.dll", "msimg32.dll", "advapi32.dll", "shell32.dll", "version.dll",
}
FILE_FORMATS = {"x86": "pei-i386", "x64": "pei-x86-64"}


def read_exports(objdump, dll):
    text = subprocess.run([objdump, "-p", dll], check=True, capture_output=True,
                          text=True).stdout
    base = int(re.search(r"Export Address Table -- Ordinal Base (\d+)", text).group(1))
    addresses = {}
    for index, rva in re.findall(r"\[\s*(\d+)\] \+base\[\s*\d+\] ([0-9a-f]+) Export RVA", text):
        addresses[int(index) + base] = rva
    names = {}
    table = text.split("[Ordinal/Name Pointer] Table", 1)[1].split("\n\n", 1)[0]
    for index, name in re.findall(r"\[\s*(\d+)\] (\S+)", table):
        names[name] = int(index) + base
    imports = [m.lower() for m in re.findall(r"DLL Name: (\S+)", text)]
    file_format = re.search(r"file format (\S+)", text).group(1)
    return names, addresses, imports, file_format


def main():
    objdump, dll, catalogue, arch = sys.argv[1:5]
    expected = {}
    shared = []
    for line in open(catalogue, encoding="utf-8"):
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        ordinal, name, *alias = line.split()
        expected[name] = int(ordinal)
        if alias:
            shared.append((name, alias[0].removeprefix("same-as=")))
    names, addresses, imports, file_format = read_exports(objdump, dll)
    failures = []
    if file_format != FILE_FORMATS[arch]:
        failures.append(f"{dll} is {file_format}, not an {arch} DLL ({FILE_FORMATS[arch]})")
    for name, ordinal in sorted(expected.items(), key=lambda item: item[1]):
        if name not in names:
            failures.append(f"missing export {name} (ordinal {ordinal})")
        elif names[name] != ordinal:
            failures.append(f"{name} has ordinal {names[name]}, expected {ordinal}")
    for name in sorted(set(names) - set(expected)):
        failures.append(f"unexpected export {name} (ordinal {names[name]})")
    for name, other in shared:
        if name in names and other in names and \
                addresses.get(names[name]) != addresses.get(names[other]):
            failures.append(f"{name} and {other} must be one entry point")
    for imported in imports:
        if imported not in SYSTEM_DLLS:
            failures.append(f"imports non-system library {imported}")
    for failure in failures:
        print(failure)
    print(f"{arch}: {len(expected)} exports checked, {len(failures)} problems")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
