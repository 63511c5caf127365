#!/usr/bin/env python3
"""Writes the faces of every sample card as the x86 Windows build draws them, for the Linux faces
to be compared with.

For every sample card a host folder gets the x86 tree's Idmod.dll, simulated reader and photo
decoder and demo host; the demo reads the card in read mode 1 under wine, and the two face files
the read leaves beside Idmod.dll are copied to <out>/<card>/front.bmp and back.bmp.

usage: write_windows_faces.py <x86 bin> <wine-run> <cards> <work dir> <out dir>

Without an x86 build it writes nothing and says so; the comparison then skips.
"""
import os
import shutil
import subprocess
import sys
import tempfile

BUILT = ["Idmod.dll", "sdtapi_U.dll", "sdtapi_D.dll", "WltRS.dll", "read-card.exe"]
FACE_FILES = {
    "resident": ("front.bmp", "back.bmp"),
    "foreign-old": ("ForeignerFront.bmp", "Foreignerback.bmp"),
    "foreign-new": ("NewForeignerFront.bmp", "NewForeignerback.bmp"),
    "permit": ("front.bmp", "back.bmp"),
}


def face_files(card):
    for prefix, files in FACE_FILES.items():
        if card == prefix or card.startswith(prefix + "-"):
            return files
    raise SystemExit(f"no face files known for the sample card {card}")


def main():
    x86_bin, wine_run, cards, work, out = sys.argv[1:6]
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    missing = [name for name in BUILT if not os.path.isfile(os.path.join(x86_bin, name))]
    if missing:
        print(f"no x86 Windows build in {x86_bin} (missing {', '.join(missing)}): "
              "no Windows faces to compare with")
        return 0
    failures = 0
    for card in sorted(f[:-5] for f in os.listdir(cards) if f.endswith(".card")):
        folder = os.path.join(work, card)
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(os.path.join(folder, "cards"))
        for name in BUILT:
            shutil.copy(os.path.join(x86_bin, name), folder)
        shutil.copy(os.path.join(cards, card + ".card"), os.path.join(folder, "cards"))
        # Output through a file: the wine server the run starts would hold a pipe open.
        with tempfile.TemporaryFile() as output:
            result = subprocess.run([wine_run, "read-card.exe", "--card", card], cwd=folder,
                                    stdin=subprocess.DEVNULL, stdout=output,
                                    stderr=subprocess.STDOUT, timeout=300)
            output.seek(0)
            text = output.read().decode("utf-8", "replace")
        front, back = face_files(card)
        written = [os.path.join(folder, name) for name in (front, back)]
        if result.returncode != 0 or not all(os.path.isfile(path) for path in written):
            print(f"{card}: read-card exited with {result.returncode} and left "
                  f"{sorted(os.listdir(folder))}:\n{text[-800:]}")
            failures += 1
            continue
        os.makedirs(os.path.join(out, card))
        shutil.copy(written[0], os.path.join(out, card, "front.bmp"))
        shutil.copy(written[1], os.path.join(out, card, "back.bmp"))
    print(f"Windows faces of {len(os.listdir(out))} sample cards in {out}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
