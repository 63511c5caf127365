#!/usr/bin/env python3
"""The x86 and the x64 Idmod.dll read the same sample card into the same files.

For every sample card, a host folder per architecture gets that build's Idmod.dll, simulated
reader and photo decoder and demo host; the demo reads the card in read mode 1 and every file
the read leaves beside Idmod.dll (text export, faces, their JPEG files, raw blocks) must be
byte-identical between the two. Then the x64 Idmod.dll is given the x86 reader libraries: a
library of the other bitness does not load, and the library reports that it has none.

usage: compare_outputs.py <x86 bin> <x86 wine-run> <x64 bin> <x64 wine-run> <cards> <work dir>

Exits with 77 (skipped) when the x86 tree has not been built at all (scripts/build --arch x64).
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

BUILT = ["Idmod.dll", "sdtapi_U.dll", "sdtapi_D.dll", "WltRS.dll", "read-card.exe"]
READER_LIBRARIES = ["sdtapi_U.dll", "sdtapi_D.dll", "WltRS.dll"]
SKIPPED = 77
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAILED: " + message)
    return condition


def host_folder(folder, bin_folder, card_file, libraries_from=None):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(os.path.join(folder, "cards"))
    for name in BUILT:
        source = libraries_from if libraries_from and name in READER_LIBRARIES else bin_folder
        shutil.copy(os.path.join(source, name), folder)
    shutil.copy(card_file, os.path.join(folder, "cards"))
    return set(os.listdir(folder))


def read_card(folder, wine_run, card, *options):
    """Runs the demo; its output goes through a file, not a pipe: the wine server that the run
    starts inherits the pipe and would hold it open for seconds after the demo ended."""
    with tempfile.TemporaryFile() as output:
        result = subprocess.run([wine_run, "read-card.exe", "--card", card, *options],
                                cwd=folder, stdin=subprocess.DEVNULL, stdout=output,
                                stderr=subprocess.STDOUT, timeout=300)
        output.seek(0)
        result.stdout = output.read()
    return result


def written_files(folder, before):
    """The files the read left in the folder, by name, with their bytes."""
    files = {}
    for name in sorted(set(os.listdir(folder)) - before - {"sdtapi.ini"}):
        path = os.path.join(folder, name)
        if os.path.isfile(path):
            with open(path, "rb") as written:
                files[name] = written.read()
    return files


def read_all(arch, bin_folder, wine_run, samples, cards, work):
    """Every sample card read by one build; one architecture at a time, so that its wine server
    stays up between the reads."""
    outputs = {}
    for card in samples:
        folder = os.path.join(work, arch, card)
        before = host_folder(folder, bin_folder, os.path.join(cards, card + ".card"))
        result = read_card(folder, wine_run, card)
        check(result.returncode == 0,
              f"{arch} {card}: read-card exited with {result.returncode}: "
              + result.stdout.decode("utf-8", "replace")[-800:])
        outputs[card] = written_files(folder, before)
    return outputs


def compare_card(card, x86, x64):
    names = sorted(x86)
    check("wz.txt" in x86 and sum(n.endswith(".jpg") for n in x86) >= 2
          and sum(n.endswith(".bmp") for n in x86) >= 2,
          f"{card}: the x86 read left no text export, faces or their JPEG files: {names}")
    check(sorted(x64) == names, f"{card}: x86 wrote {names}, x64 wrote {sorted(x64)}")
    for name in names:
        if name in x64:
            check(x86[name] == x64[name], f"{card}: {name} differs between x86 and x64 "
                  f"({len(x86[name])} and {len(x64[name])} bytes)")
    return len(names)


def check_other_bitness_refused(builds, cards, work):
    x86_bin = builds["x86"][0]
    x64_bin, x64_run = builds["x64"]
    folder = os.path.join(work, "mismatch")
    host_folder(folder, x64_bin, os.path.join(cards, "resident.card"), libraries_from=x86_bin)
    result = read_card(folder, x64_run, "resident", "--json")
    try:
        report = json.loads(result.stdout.decode("utf-8"))
    except ValueError as error:
        check(False, f"read-card --json printed no JSON ({error}): {result.stdout[:300]!r}")
        return
    steps = {step["export"]: step["result"] for step in report["steps"]}
    check(steps.get("RDK_InitComm") == -2,
          f"x64 Idmod.dll with x86 reader libraries: RDK_InitComm gave "
          f"{steps.get('RDK_InitComm')}, expected -2 (no reader-module library)")
    check(report.get("read") is not True, "x64 Idmod.dll read a card through an x86 module")


def main():
    x86_bin, x86_run, x64_bin, x64_run, cards, work = sys.argv[1:7]
    builds = {"x86": (x86_bin, x86_run), "x64": (x64_bin, x64_run)}
    if not os.path.isdir(x86_bin):
        print(f"no x86 build in {x86_bin}: build both trees (scripts/build) to compare them")
        return SKIPPED
    for arch, (bin_folder, _) in builds.items():
        for name in BUILT:
            if not check(os.path.isfile(os.path.join(bin_folder, name)),
                         f"the {arch} build has no {name} in {bin_folder}"):
                return 1
    samples = sorted(f[:-5] for f in os.listdir(cards) if f.endswith(".card"))
    outputs = {arch: read_all(arch, *build, samples, cards, work) for arch, build in builds.items()}
    compared = sum(compare_card(card, outputs["x86"][card], outputs["x64"][card])
                   for card in samples)
    check_other_bitness_refused(builds, cards, work)
    print(f"{len(samples)} sample cards, {compared} files compared, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
