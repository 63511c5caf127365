"""Every Python example in the README passes strict type checking as printed."""

from __future__ import annotations

import os
import re
import subprocess
import sys
from pathlib import Path

import pytest

from conftest import PACKAGE_ROOT

README = PACKAGE_ROOT / "README.md"
EXAMPLES = re.findall(r"```python\n(.*?)```", README.read_text(encoding="utf-8"), re.S)


def test_the_readme_has_examples() -> None:
    assert len(EXAMPLES) >= 3


@pytest.mark.parametrize("number", range(len(EXAMPLES)))
def test_a_readme_example_passes_strict_type_checking(number: int, tmp_path: Path) -> None:
    example = tmp_path / f"example_{number}.py"
    example.write_text(EXAMPLES[number], encoding="utf-8")
    done = subprocess.run(
        [sys.executable, "-m", "mypy", "--strict", "--cache-dir", "/dev/null", str(example)],
        cwd=tmp_path, capture_output=True, text=True, timeout=300,
        env=dict(os.environ, MYPYPATH=str(PACKAGE_ROOT)))
    assert done.returncode == 0, EXAMPLES[number] + "\n" + done.stdout + done.stderr
