"""The package's type hints hold for its users on both platforms."""

from __future__ import annotations

import subprocess
import sys

import pytest

from conftest import PACKAGE_ROOT


@pytest.mark.parametrize("platform", ["linux", "win32"])
def test_the_package_passes_strict_type_checking(platform: str) -> None:
    done = subprocess.run(
        [sys.executable, "-m", "mypy", "--strict", "--cache-dir", "/dev/null", "--platform", platform,
         "idmod"], cwd=PACKAGE_ROOT, capture_output=True, text=True, timeout=300)
    assert done.returncode == 0, done.stdout + done.stderr
