"""The Python wheels in dist/ as a Python user meets them: the Linux one installed offline into a
fresh venv reads the sample card with nothing but the vendor's files beside it; the Windows ones,
which cannot be installed here, hold the right library under the right tags and metadata."""

from __future__ import annotations

import base64
import csv
import hashlib
import io
import os
import re
import shutil
import subprocess
import sys
import zipfile
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
VERSION = re.search(r"project\(Idmod VERSION ([0-9.]+)",
                    (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")).group(1)
DIST = ROOT / "dist"
LINUX_BIN = ROOT / "build" / "linux" / "bin"
HOLDER = "陈思远"  # the sample resident card's holder (samples/cards/resident.txt)
VENDOR_FILES = ["libsdtapi_U.so", "libsdtapi_D.so", "libWltRS.so"]
# platform tag: (library file, PE machine or None for ELF, operating-system classifier)
WHEELS = {
    "linux_x86_64": ("libidmod.so", None, "Operating System :: POSIX :: Linux"),
    "win32": ("Idmod.dll", 0x014C, "Operating System :: Microsoft :: Windows"),
    "win_amd64": ("Idmod.dll", 0x8664, "Operating System :: Microsoft :: Windows"),
}


def wheel_path(platform: str) -> Path:
    return DIST / f"idmod-{VERSION}-py3-none-{platform}.whl"


def reader_folder(folder: Path) -> None:
    """The simulated vendor files with the sample resident card on the reader, in `folder`."""
    folder.mkdir(parents=True, exist_ok=True)
    for name in VENDOR_FILES:
        shutil.copy(LINUX_BIN / name, folder / name)
    (folder / "cards").mkdir(exist_ok=True)
    shutil.copy(ROOT / "samples" / "cards" / "resident.card", folder / "cards")
    (folder / "sdtapi.ini").write_text("[Card]\nFile=cards/resident.card\nPresent=1\n")


@pytest.fixture(scope="module")
def venv(tmp_path_factory: pytest.TempPathFactory) -> Path:
    where = tmp_path_factory.mktemp("venv") / "desk"
    subprocess.run([sys.executable, "-m", "venv", str(where)], check=True)
    done = subprocess.run([str(where / "bin" / "pip"), "install", "--no-index", "--no-cache-dir",
                           str(wheel_path("linux_x86_64"))], capture_output=True, text=True)
    assert done.returncode == 0, done.stdout + done.stderr
    return where


def run_in(venv: Path, code: str, cwd: Path, **env: str) -> subprocess.CompletedProcess:
    environment = {k: v for k, v in os.environ.items()
                   if k not in ("IDMOD_LIBRARY", "IDMOD_MODULE_FOLDER", "PYTHONPATH")}
    environment.update(env)
    return subprocess.run([str(venv / "bin" / "python"), "-c", code], cwd=cwd, env=environment,
                          capture_output=True, text=True, timeout=120)


def installed_lib(venv: Path) -> Path:
    return next((venv / "lib").glob("python3*/site-packages/idmod/lib"))


def test_the_linux_wheel_reads_the_card_with_the_vendor_files_beside_its_library(
        venv: Path, tmp_path: Path) -> None:
    lib = installed_lib(venv)
    reader_folder(lib)
    try:
        done = run_in(venv, "import idmod; print(idmod.Reader().read().name)", tmp_path)
        assert done.returncode == 0, done.stderr
        assert done.stdout.strip() == HOLDER
        located = run_in(venv, "import idmod; print(idmod.library_candidates()[0])", tmp_path)
        assert Path(located.stdout.strip()) == lib / "libidmod.so"
    finally:
        for name in VENDOR_FILES + ["sdtapi.ini"]:
            (lib / name).unlink()
        shutil.rmtree(lib / "cards")


def test_the_linux_wheel_reads_the_card_from_the_module_folder(venv: Path, tmp_path: Path) -> None:
    vendor = tmp_path / "vendor"
    reader_folder(vendor)
    done = run_in(venv, "import idmod; print(idmod.Reader().read(mode=3).name)", tmp_path,
                  IDMOD_MODULE_FOLDER=str(vendor))
    assert done.returncode == 0, done.stderr
    assert done.stdout.strip() == HOLDER
    # The option names the folder as well as the environment does.
    option = run_in(venv, f"import idmod\nwith idmod.Reader(options={{'ModuleFolder': {str(vendor)!r}}})"
                    " as r:\n    print(r.read(mode=3).name)", tmp_path)
    assert option.returncode == 0, option.stderr
    assert option.stdout.strip() == HOLDER


def test_the_linux_wheel_without_vendor_files_says_so(venv: Path, tmp_path: Path) -> None:
    done = run_in(venv, "import idmod\ntry:\n    idmod.Reader().read()\n"
                  "except idmod.NoModuleError as e:\n    print(e.status)", tmp_path)
    assert done.stdout.strip() == "NoModule", done.stdout + done.stderr


@pytest.mark.parametrize("platform", ["win32", "win_amd64"])
def test_pip_refuses_a_windows_wheel_here(platform: str, venv: Path) -> None:
    done = subprocess.run([str(venv / "bin" / "pip"), "install", "--no-index", "--dry-run",
                           str(wheel_path(platform))], capture_output=True, text=True)
    assert done.returncode != 0 and "is not a supported wheel on this platform" in done.stderr


@pytest.mark.parametrize("platform", sorted(WHEELS))
def test_a_wheel_holds_its_platform_library_under_its_tags(platform: str) -> None:
    library, machine, system = WHEELS[platform]
    with zipfile.ZipFile(wheel_path(platform)) as wheel:
        names = set(wheel.namelist())
        info = f"idmod-{VERSION}.dist-info"
        sources = {p.relative_to(ROOT / "clients" / "python").as_posix()
                   for p in (ROOT / "clients" / "python" / "idmod").glob("*.py")}
        assert sources | {"idmod/py.typed", "idmod/card_kinds.json",
                          f"idmod/lib/{library}"} <= names
        assert {f"{info}/METADATA", f"{info}/WHEEL", f"{info}/RECORD"} <= names
        assert not [n for n in names if n.endswith((".pyc", ".debug")) or "/lib/" in n
                    and not n.endswith(library)]
        binary = wheel.read(f"idmod/lib/{library}")
        if machine is None:
            assert binary[:4] == b"\x7fELF" and binary[18:20] == b"\x3e\x00"  # x86-64
        else:
            offset = int.from_bytes(binary[0x3C:0x40], "little")
            assert int.from_bytes(binary[offset + 4:offset + 6], "little") == machine
        wheel_text = wheel.read(f"{info}/WHEEL").decode()
        assert f"Tag: py3-none-{platform}\n" in wheel_text
        assert "Root-Is-Purelib: false\n" in wheel_text
        metadata = wheel.read(f"{info}/METADATA").decode()
        head = metadata.split("\n\n", 1)[0].splitlines()
        assert "Name: idmod" in head and f"Version: {VERSION}" in head
        assert "Requires-Python: >=3.8" in head
        systems = [line for line in head if line.startswith("Classifier: Operating System")]
        assert systems == [f"Classifier: {system}"]
        assert "# idmod for Python" in metadata
        # Every file is in RECORD with its hash, as pip checks on installing.
        record = list(csv.reader(io.StringIO(wheel.read(f"{info}/RECORD").decode())))
        recorded = {row[0]: row[1] for row in record}
        assert set(recorded) == names
        for name, digest in recorded.items():
            if name.endswith("RECORD"):
                continue
            expected = base64.urlsafe_b64encode(
                hashlib.sha256(wheel.read(name)).digest()).rstrip(b"=").decode()
            assert digest == "sha256=" + expected, name
