"""Times Reader.read() against the raw calls it makes: the same exports, called through ctypes
into buffers made once, with nothing turned into Python objects. The ratio is what the package
adds to a read. Not a test; scripts/bench runs it for the Linux build.

    python3 clients/python/bench_read.py [--reads N] [--warmup N] [--mode M] [--card NAME]
        [--library-folder FOLDER] [--results FILE]

The library and the simulated reader are copied into a temporary folder with the sample cards
(as the package's tests install them). Prints one table and, with --results, one
"python key=value ..." line per mode.
"""

from __future__ import annotations

import argparse
import ctypes
import os
import shutil
import statistics
import sys
import tempfile
import time
from pathlib import Path
from typing import Callable, List

HERE = Path(__file__).resolve().parent
ROOT = HERE.parents[1]
LIBRARIES = ["libidmod.so", "libsdtapi_U.so", "libsdtapi_D.so", "libWltRS.so"]
KINDS = ["resident", "foreign-old", "permit-hk", "foreign-new"]


def install(source: Path, folder: Path, card: str) -> None:
    for name in LIBRARIES:
        shutil.copy2(source / name, folder / name)
    (folder / "cards").mkdir()
    for kind in KINDS:
        shutil.copy2(ROOT / "samples" / "cards" / f"{kind}.card", folder / "cards")
    (folder / "sdtapi.ini").write_text(f"[Card]\nFile=cards/{card}.card\nPresent=1\n",
                                       encoding="utf-8")


def raw_read(library: ctypes.CDLL, lib, mode: int, accessors: List[str],
             with_issues: bool) -> Callable[[], None]:
    """The calls Reader.read(mode) makes for the card, in its order, into buffers made here."""
    text = (lib.WCHAR * (lib.FIELD_SIZE // 2))()
    blocks = {size: (ctypes.c_ubyte * size)()
              for size in {lib.WLT_SIZE, lib.JPG_SIZE, lib.BMP_SIZE, lib.FP_SIZE}}
    face = (ctypes.c_ubyte * lib.FACE_SIZE)()
    size = ctypes.c_int(0)
    number = ctypes.c_int(0)
    texts = [getattr(library, name) for name in ["GetCertTypeU"] + accessors]
    block_calls = [(getattr(library, name), blocks[capacity]) for name, capacity in
                   [("GetWltData", lib.WLT_SIZE), ("GetJpgData", lib.JPG_SIZE),
                    ("GetBMPData", lib.BMP_SIZE), ("GetFPDate", lib.FP_SIZE)]]
    authenticate, read_content = library.RDK_Authenticate, library.RDK_Read_Content
    sex_code, issues_num = library.GetSexCode, library.GetIssuesNum
    face_image = library.Idmod_GetFaceImage

    def run() -> None:
        if authenticate() != 1 or read_content(mode) != 1:
            raise RuntimeError("the raw read failed")
        for call in texts:
            size.value = lib.FIELD_SIZE
            call(text, ctypes.byref(size))
        size.value = ctypes.sizeof(ctypes.c_int)
        sex_code(ctypes.byref(number), ctypes.byref(size))
        if with_issues:
            issues_num(ctypes.byref(number))
        for call, buffer in block_calls:
            size.value = len(buffer)
            call(buffer, ctypes.byref(size))
        if mode == 1:
            for side in (0, 1):
                for image_format in (0, 1):
                    size.value = lib.FACE_SIZE
                    face_image(side, image_format, face, ctypes.byref(size))

    return run


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--reads", type=int, default=500)
    parser.add_argument("--warmup", type=int, default=20)
    parser.add_argument("--mode", type=int, action="append")
    parser.add_argument("--card", default="resident", choices=KINDS)
    parser.add_argument("--library-folder", type=Path,
                        default=Path(os.environ.get("IDMOD_LINUX_BIN",
                                                    ROOT / "build" / "linux" / "bin")))
    parser.add_argument("--results", type=Path)
    arguments = parser.parse_args()
    modes = arguments.mode or [3, 1]

    with tempfile.TemporaryDirectory(prefix="idmod-pybench-") as scratch:
        folder = Path(scratch)
        install(arguments.library_folder, folder, arguments.card)
        os.environ["IDMOD_LIBRARY"] = str(folder / "libidmod.so")
        sys.path.insert(0, str(HERE))
        import idmod
        from idmod import _library as lib
        from idmod import reader as reader_module

        lines = []
        print(f"Reader.read() against its raw calls, {arguments.card} card, "
              f"{arguments.reads} timed reads each after {arguments.warmup}; milliseconds")
        print(f"{'mode':>4} {'read()':>9} {'p95':>8} {'raw':>8} {'raw p95':>8} {'ratio':>7} "
              f"{'target':>6}")
        with idmod.Reader(1001) as reader:
            card = reader.read(1)
            accessors = [accessor for _, accessor in reader_module._TEXT_FIELDS[type(card)]]
            with_issues = issubclass(type(card), reader_module._WITH_ISSUES_NUM)
            for mode in modes:
                raw = raw_read(reader._library, lib, mode, accessors, with_issues)
                for _ in range(arguments.warmup):
                    reader.read(mode)
                    raw()
                package_times, raw_times = [], []
                for i in range(arguments.reads):
                    # Which goes first alternates, so neither always meets the other's warm caches.
                    for turn in ((0, 1) if i % 2 == 0 else (1, 0)):
                        start = time.perf_counter()
                        if turn == 0:
                            reader.read(mode)
                            package_times.append(time.perf_counter() - start)
                        else:
                            raw()
                            raw_times.append(time.perf_counter() - start)
                median = statistics.median(package_times) * 1000
                raw_median = statistics.median(raw_times) * 1000
                p95 = sorted(package_times)[int(0.95 * len(package_times) + 0.999) - 1] * 1000
                raw_p95 = sorted(raw_times)[int(0.95 * len(raw_times) + 0.999) - 1] * 1000
                ratio = median / raw_median if raw_median > 0 else 0
                target = ("met" if ratio <= 1.3 else "MISSED") if mode == 3 else "-"
                print(f"{mode:>4} {median:>9.3f} {p95:>8.3f} {raw_median:>8.3f} {raw_p95:>8.3f} "
                      f"{ratio:>7.3f} {target:>6}")
                lines.append(f"python mode={mode} reads={len(package_times)} median={median:.4f} "
                             f"p95={p95:.4f} raw={raw_median:.4f} raw_p95={raw_p95:.4f} "
                             f"ratio={ratio:.4f}\n")
        print("raw: the same exports called through ctypes into buffers made once, nothing "
              "converted; target for mode 3: at most 1.3")
        if arguments.results:
            with open(arguments.results, "a", encoding="utf-8") as results:
                results.writelines(lines)
    return 0


if __name__ == "__main__":
    sys.exit(main())
