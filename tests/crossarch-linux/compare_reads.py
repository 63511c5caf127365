#!/usr/bin/env python3
"""The Linux build of another architecture, run under its emulator, reads every sample card in
every read mode and both character sets exactly as the x86_64 build does: read-card's --json
output and every file the read leaves (wz.txt, the faces and their JPEGs, xp.wlt, fp.dat, the
photo zp.bmp in the temp work folder), byte for byte.

usage: compare_reads.py <x86_64 bin folder> <other bin folder> <sample cards> <work folder>
                        <x86_64 runner> <other runner>
Each runner is the command that runs a program of its tree with the libraries of its sysroot, e.g.
"qemu-x86_64 -L build/sysroot-x86_64" and "qemu-aarch64 -L build/sysroot-aarch64": faces are drawn
by the desk's cairo, pango and freetype, so both sides draw with the same release of them.
Exit 0 when every case matches; each difference is printed.
"""
import concurrent.futures
import os
import shlex
import shutil
import subprocess
import sys

# libidmod.so.1 is the name read-card and hosts load; libidmod.so the one the library is known by.
PROGRAMS = ["libidmod.so", "libidmod.so.1", "libsdtapi_U.so", "libsdtapi_D.so", "libWltRS.so", "read-card"]
MODES = [1, 2, 3, 4]
# The locale's character set (UTF-8) and the option that makes every 8-bit text GBK.
CHARSETS = {"utf8": None, "gbk": "[Options]\nCharset=GBK\n"}


def prepare(folder, bin_folder, cards, card, charset):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(os.path.join(folder, "cards"))
    os.makedirs(os.path.join(folder, "tmp"))
    for name in PROGRAMS:
        # A hard link where the file system allows: 64 cases of two trees would copy a gigabyte.
        source = os.path.realpath(os.path.join(bin_folder, name))
        try:
            os.link(source, os.path.join(folder, name))
        except OSError:
            shutil.copy(source, os.path.join(folder, name))
    shutil.copy(os.path.join(cards, card + ".card"), os.path.join(folder, "cards"))
    with open(os.path.join(folder, "sdtapi.ini"), "w") as ini:
        ini.write("[Card]\nFile=cards/%s.card\nPresent=1\n" % card)
    if CHARSETS[charset]:
        with open(os.path.join(folder, "Idmod.ini"), "w") as ini:
            ini.write(CHARSETS[charset])


def outputs(folder):
    """{relative name: bytes} of everything in the folder that the read made."""
    given = set(PROGRAMS) | {"sdtapi.ini", "Idmod.ini", "stdout", "stderr"}
    found = {}
    for base, _, files in os.walk(folder):
        for name in files:
            path = os.path.join(base, name)
            relative = os.path.relpath(path, folder)
            if relative in given or relative.startswith("cards" + os.sep):
                continue
            with open(path, "rb") as data:
                found[relative] = data.read()
    return found


def run(case, bin_folder, cards, folder, emulator):
    card, mode, charset = case
    prepare(folder, bin_folder, cards, card, charset)
    environment = dict(os.environ, LC_ALL="C.UTF-8", TMPDIR=os.path.join(folder, "tmp"))
    with open(os.path.join(folder, "stdout"), "wb") as out:
        code = subprocess.run(emulator + ["./read-card", "--mode", str(mode), "--json"], cwd=folder,
                              env=environment, stdin=subprocess.DEVNULL, stdout=out,
                              stderr=subprocess.DEVNULL, timeout=300).returncode
    with open(os.path.join(folder, "stdout"), "rb") as out:
        printed = out.read()
    return code, printed, outputs(folder)


def compare(case, reference_bin, other_bin, cards, work, reference_runner, emulator):
    name = "%s-mode%d-%s" % case
    expected = run(case, reference_bin, cards, os.path.join(work, "x86_64", name), reference_runner)
    got = run(case, other_bin, cards, os.path.join(work, "other", name), emulator)
    faults = []
    if expected[0] != got[0]:
        faults.append("%s: read-card ended with %d, x86_64 with %d" % (name, got[0], expected[0]))
    if not expected[1].strip().startswith(b"{"):
        faults.append("%s: x86_64 printed no JSON" % name)
    if expected[1] != got[1]:
        faults.append("%s: --json differs" % name)
    for missing in sorted(set(expected[2]) - set(got[2])):
        faults.append("%s: %s not written" % (name, missing))
    for extra in sorted(set(got[2]) - set(expected[2])):
        faults.append("%s: %s written, x86_64 wrote none" % (name, extra))
    for same in sorted(set(expected[2]) & set(got[2])):
        if expected[2][same] != got[2][same]:
            faults.append("%s: %s differs" % (name, same))
    if not faults:
        # Only the folders of a difference are kept, for a look.
        for side in ("x86_64", "other"):
            shutil.rmtree(os.path.join(work, side, name), ignore_errors=True)
    return name, sorted(expected[2]), faults


def main():
    reference_bin, other_bin, cards, work, reference_runner, emulator = sys.argv[1:7]
    reference_runner, emulator = shlex.split(reference_runner), shlex.split(emulator)
    names = sorted(f[:-5] for f in os.listdir(cards) if f.endswith(".card"))
    cases = [(card, mode, charset) for card in names for mode in MODES for charset in CHARSETS]
    shutil.rmtree(work, ignore_errors=True)
    faults, files = [], 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        for name, compared, case_faults in pool.map(
                lambda case: compare(case, reference_bin, other_bin, cards, work, reference_runner,
                                     emulator), cases):
            files += len(compared)
            faults.extend(case_faults)
    for fault in faults:
        print("FAULT: " + fault)
    print("%d cases (%d cards, modes %s, %s), %d files compared: %s" % (
        len(cases), len(names), ",".join(map(str, MODES)), "/".join(CHARSETS), files,
        "all identical" if not faults else "%d differences" % len(faults)))
    if files == 0:
        print("FAULT: no read left a file")
        return 1
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
