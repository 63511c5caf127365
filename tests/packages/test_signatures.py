"""The Authenticode signatures of the Windows packages in dist/: every program and library in
both kits and both installers verifies against the certificate the build was given
(IDMOD_SIGN_CERT), and a file changed after signing does not."""

from __future__ import annotations

import os
import re
import subprocess
import zipfile
from pathlib import Path
from typing import List

import pytest

ROOT = Path(__file__).resolve().parents[2]
VERSION = re.search(r"project\(Idmod VERSION ([0-9.]+)",
                    (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")).group(1)
DIST = ROOT / "dist"
CERT = os.environ.get("IDMOD_SIGN_CERT")
pytestmark = pytest.mark.skipif(not CERT, reason="IDMOD_SIGN_CERT names no certificate")


def verifies(path: Path) -> bool:
    done = subprocess.run(["osslsigncode", "verify", "-CAfile", os.environ.get("IDMOD_SIGN_CA", CERT or ""),
                           "-in", str(path)], capture_output=True, text=True)
    return done.returncode == 0 and "Signature verification: ok" in done.stdout


def kit_binaries(kit: str, into: Path) -> List[Path]:
    with zipfile.ZipFile(DIST / f"idmod-{VERSION}-{kit}.zip") as archive:
        names = [n for n in archive.namelist() if n.lower().endswith((".dll", ".exe"))]
        archive.extractall(into, members=names)
    return [into / n for n in names]


@pytest.mark.parametrize("kit", ["win32", "win64"])
def test_every_program_and_library_of_a_kit_is_signed(kit: str, tmp_path: Path) -> None:
    binaries = kit_binaries(kit, tmp_path)
    assert {p.name for p in binaries} >= {"Idmod.dll", "idmod-service.exe", "read-card.exe",
                                          "card-viewer.exe", "sdtapi_U.dll", "WltRS.dll"}
    assert [p.name for p in binaries if not verifies(p)] == []


@pytest.mark.parametrize("arch", ["x86", "x64"])
def test_an_installer_is_signed(arch: str) -> None:
    assert verifies(DIST / f"idmod-{VERSION}-{arch}.msi")


def test_a_library_changed_after_signing_fails_verification(tmp_path: Path) -> None:
    library = next(p for p in kit_binaries("win32", tmp_path) if p.name == "Idmod.dll")
    assert verifies(library)
    data = bytearray(library.read_bytes())
    data[len(data) // 3] ^= 0xFF
    library.write_bytes(bytes(data))
    assert not verifies(library)
