"""The export check reads nm -D listings of every architecture alike: a local symbol that the
MIPS dynamic symbol table keeps is no export, weak and unique globals are."""
import sys
from pathlib import Path

import pytest

# The check lives beside the Linux library's tests, which run it as a program.
sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "native" / "linux"))
import check_linux_exports  # noqa: E402


@pytest.mark.parametrize("line, exported", [
    ("0000000000012340 T RDK_InitComm", {"RDK_InitComm": ("0000000000012340", "T")}),
    ("00000000000110c0 t _init", {}),
    ("0000000000090010 d _DYNAMIC_LINKING", {}),
    ("0000000000012340 W Idmod_Weak", {"Idmod_Weak": ("0000000000012340", "W")}),
    ("0000000000012340 w Idmod_WeakObject", {"Idmod_WeakObject": ("0000000000012340", "w")}),
    ("0000000000012340 u Idmod_Unique", {"Idmod_Unique": ("0000000000012340", "u")}),
    ("0000000000090000 B Idmod_Data", {"Idmod_Data": ("0000000000090000", "B")}),
    ("", {}),
])
def test_only_symbols_other_modules_can_bind_count(line, exported):
    assert check_linux_exports.exported_symbols(line) == exported


def test_a_listing_keeps_every_global_beside_mips_locals():
    listing = ("00000000000110c0 t .init\n0000000000012340 T RDK_InitComm\n"
               "0000000000012350 T RDK_CloseComm\n")
    assert sorted(check_linux_exports.exported_symbols(listing)) == ["RDK_CloseComm", "RDK_InitComm"]
