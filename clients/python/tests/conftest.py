"""A host installation for the tests: libidmod.so, the simulated reader module (both flavours)
and photo decoder, the sample cards and the reader's settings file, in one temporary folder.

The library is loaded once per process and finds its reader module beside itself, so the whole
session shares that folder; each test puts its card on the reader through the settings file.
Scenarios that need another folder (no module library, the library missing) run in a child
Python process.
"""

from __future__ import annotations

import os
import shutil
import subprocess
import sys
import time
from pathlib import Path
from typing import Dict, Iterator, Optional

import pytest

ROOT = Path(__file__).resolve().parents[3]
PACKAGE_ROOT = ROOT / "clients" / "python"
SAMPLES = ROOT / "samples" / "cards"
# The release build of libidmod.so: a Python process cannot load the sanitizer build.
LIBRARY_FOLDER = Path(os.environ.get("IDMOD_LINUX_BIN", ROOT / "build" / "linux" / "bin"))
LIBRARIES = ["libidmod.so", "libsdtapi_U.so", "libsdtapi_D.so", "libWltRS.so"]


class SimulatedReader:
    """The simulated reader's settings file and call trace in the installation folder."""

    _last_stamp_ns = 0  # shared by every test of the session: each write moves it on

    def __init__(self, folder: Path) -> None:
        self.folder = folder
        self.settings = folder / "sdtapi.ini"
        self.trace = folder / "calls.trace"

    def put(self, card: Optional[str] = "resident", ports: Optional[str] = None,
            present: bool = True, results: Optional[Dict[str, int]] = None,
            faults: Optional[Dict[str, str]] = None) -> None:
        """Puts a sample card on the reader (None: an empty reader); `ports` lists the ports
        that have a reader (None: every port); `results` forces entry points' results;
        `faults` are [Faults] settings (Unplugged, RemoveCardAfter, ...)."""
        lines = ["[Card]", f"File=cards/{card or 'resident'}.card",
                 f"Present={1 if present and card else 0}"]
        if ports is not None:
            lines += ["[Module]", f"Ports={ports}"]
        if results:
            lines += ["[Results]"] + [f"{entry}={code}" for entry, code in results.items()]
        if faults:
            lines += ["[Faults]"] + [f"{key}={value}" for key, value in faults.items()]
        lines += ["[Trace]", f"File={self.trace.name}"]
        self.settings.write_text("\n".join(lines) + "\n", encoding="utf-8")
        # The module re-reads its settings when their time stamp moves; two writes within one
        # tick of the file system's clock must still count as two.
        stamp = max(SimulatedReader._last_stamp_ns + 1_000_000, time.time_ns())
        SimulatedReader._last_stamp_ns = stamp
        os.utime(self.settings, ns=(stamp, stamp))

    def calls(self) -> list:
        """The entry points called since the last clear_trace(), as (module file, entry)."""
        if not self.trace.exists():
            return []
        rows = [line.split("\t") for line in self.trace.read_text(encoding="utf-8").splitlines()]
        return [(row[0], row[1]) for row in rows if len(row) >= 2]

    def clear_trace(self) -> None:
        self.trace.unlink(missing_ok=True)


def install(folder: Path, libraries=tuple(LIBRARIES)) -> Path:
    missing = [name for name in libraries if not (LIBRARY_FOLDER / name).is_file()]
    if missing:
        pytest.fail(f"{', '.join(missing)} not built in {LIBRARY_FOLDER} (scripts/build)")
    folder.mkdir(parents=True, exist_ok=True)
    for name in libraries:
        shutil.copy2(LIBRARY_FOLDER / name, folder / name)
    (folder / "cards").mkdir(exist_ok=True)
    for card in SAMPLES.glob("*.card"):
        shutil.copy2(card, folder / "cards" / card.name)
    return folder


@pytest.fixture(scope="session")
def installation(tmp_path_factory: pytest.TempPathFactory) -> Path:
    folder = install(tmp_path_factory.mktemp("host") / "lib")
    os.environ["IDMOD_LIBRARY"] = str(folder / "libidmod.so")
    return folder


@pytest.fixture
def reader_sim(installation: Path) -> Iterator[SimulatedReader]:
    import idmod

    sim = SimulatedReader(installation)
    sim.put("resident")
    sim.clear_trace()
    yield sim
    # Options hold for the process: every test starts from the documented behaviour.
    for name, value in (("WriteFiles", "1"), ("OutputFolder", "")):
        idmod.set_option(name, value)


def sample_values(card: str) -> Dict[str, str]:
    """The field values a sample card was made from (samples/cards/<card>.txt)."""
    values: Dict[str, str] = {}
    for line in (SAMPLES / f"{card}.txt").read_text(encoding="utf-8").splitlines():
        if line.strip() and not line.startswith("#"):
            key, _, value = line.partition("=")
            values[key.strip()] = value.strip()
    return values


def run_python(code: str, env: Dict[str, str], cwd: Optional[Path] = None) -> subprocess.CompletedProcess:
    """Runs `code` in a child Python with only `env` added to a clean environment."""
    child_env = {k: v for k, v in os.environ.items() if k not in ("IDMOD_LIBRARY", "PYTHONPATH")}
    child_env.update(env)
    return subprocess.run([sys.executable, "-c", code], env=child_env, cwd=cwd,
                          capture_output=True, text=True, timeout=120)
