#!/usr/bin/env python3
"""libidmod.so and the x86 Idmod.dll read every sample card into the same fields and files.

For every sample card, one host folder gets the x86 tree's Idmod.dll, simulated reader, photo
decoder and demo host, another the native tree's libidmod.so, its simulated libraries and the
Linux demo host, with the option Charset=GBK in Idmod.ini. Both demos read the card in read mode 1
and print it as JSON: the card's fields (UTF-16 accessors) must be equal, and the text export
"wz.txt" (GBK on both) and the raw photo and fingerprint blocks byte-identical.

usage: compare_with_windows.py <x86 bin> <wine-run> <native bin> <cards> <work dir>

Exits with 77 (skipped) when the x86 tree has not been built.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

WINDOWS = ["Idmod.dll", "sdtapi_U.dll", "sdtapi_D.dll", "WltRS.dll", "read-card.exe"]
# read-card is linked against the SONAME, libidmod.so.1.
LINUX = ["libidmod.so", "libidmod.so.1", "libsdtapi_U.so", "libsdtapi_D.so", "libWltRS.so", "read-card"]
SAME_BYTES = ["wz.txt", "xp.wlt", "fp.dat"]
SKIPPED = 77
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAILED: " + message)
    return condition


def host_folder(folder, bin_folder, names, card_file):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(os.path.join(folder, "cards"))
    for name in names:
        shutil.copy(os.path.join(bin_folder, name), folder)
    shutil.copy(card_file, os.path.join(folder, "cards"))


def run(command, folder, environment=None):
    """Output through a file: a wine server that the run starts would hold a pipe open."""
    with tempfile.TemporaryFile() as output:
        result = subprocess.run(command, cwd=folder, stdin=subprocess.DEVNULL, stdout=output,
                                stderr=subprocess.STDOUT, timeout=300, env=environment)
        output.seek(0)
        text = output.read().decode("utf-8", "replace")
    return result.returncode, text


def card_json(text, who, card):
    start = text.find("{")
    try:
        return json.loads(text[start:text.rfind("}") + 1])
    except ValueError as error:
        check(False, f"{who} {card}: no JSON ({error}): {text[-600:]}")
        return {}


def files(folder):
    found = {}
    for name in SAME_BYTES:
        path = os.path.join(folder, name)
        found[name] = open(path, "rb").read() if os.path.isfile(path) else None
    return found


def main():
    x86_bin, wine_run, native_bin, cards, work = sys.argv[1:6]
    if not all(os.path.isfile(os.path.join(x86_bin, name)) for name in WINDOWS):
        print(f"no x86 build in {x86_bin}: build it (scripts/build) to compare with it")
        return SKIPPED
    environment = dict(os.environ, LC_ALL="C.UTF-8")
    samples = sorted(f[:-5] for f in os.listdir(cards) if f.endswith(".card"))
    for card in samples:
        card_file = os.path.join(cards, card + ".card")
        windows = os.path.join(work, "windows", card)
        host_folder(windows, x86_bin, WINDOWS, card_file)
        code, text = run([wine_run, "read-card.exe", "--card", card, "--json"], windows)
        check(code == 0, f"x86 {card}: read-card exited with {code}: {text[-600:]}")
        windows_read = card_json(text, "x86", card)

        linux = os.path.join(work, "linux", card)
        host_folder(linux, native_bin, LINUX, card_file)
        with open(os.path.join(linux, "sdtapi.ini"), "w") as settings:
            settings.write(f"[Card]\nFile=cards/{card}.card\n")
        with open(os.path.join(linux, "Idmod.ini"), "w") as options:
            options.write("[Options]\nCharset=GBK\n")
        code, text = run(["./read-card", "--json"], linux, environment)
        check(code == 0, f"linux {card}: read-card exited with {code}: {text[-600:]}")
        linux_read = card_json(text, "linux", card)

        check(windows_read.get("read") is True, f"x86 {card}: the card was not read")
        windows_card = windows_read.get("card", {})
        linux_card = linux_read.get("card", {})
        for key in sorted(set(windows_card) | set(linux_card)):
            check(windows_card.get(key) == linux_card.get(key),
                  f"{card}: {key} is {windows_card.get(key)!r} on x86, "
                  f"{linux_card.get(key)!r} on Linux")
        windows_files, linux_files = files(windows), files(linux)
        for name in SAME_BYTES:
            check(windows_files[name] is not None, f"x86 {card}: no {name}")
            check(windows_files[name] == linux_files[name],
                  f"{card}: {name} differs between x86 and Linux")
    print(f"{len(samples)} sample cards compared, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
