"""Opening and closing the reader, finding its port, options, and the failures as exceptions."""

from __future__ import annotations

import gc
import json
import re
import shutil
from pathlib import Path

import pytest

import idmod
from idmod.errors import STATUS_NAMES, status_name
from conftest import PACKAGE_ROOT, install, run_python, sample_values

RESIDENT_NAME = sample_values("resident")["PeopleName"]


@pytest.mark.parametrize("ports, port, flavour", [
    (None, 1001, "libsdtapi_U.so"),
    ("1003 5", 1003, "libsdtapi_U.so"),
    ("5", 5, "libsdtapi_D.so"),
])
def test_without_a_port_the_reader_is_found(reader_sim, ports, port, flavour) -> None:
    reader_sim.put("resident", ports=ports)
    with idmod.Reader() as reader:
        assert reader.port == port
        assert reader.read().name == RESIDENT_NAME
    assert (flavour, "SDT_ReadBaseFPMsg") in reader_sim.calls()


def test_no_port_with_a_reader_is_no_reader(reader_sim) -> None:
    reader_sim.put("resident", ports="")
    with pytest.raises(idmod.NoReaderError) as raised:
        idmod.Reader()
    assert raised.value.status == "NoReader"
    assert raised.value.export == "Idmod_FindReader"


def test_leaving_the_with_block_closes_the_port(reader_sim) -> None:
    with idmod.Reader(1001) as reader:
        reader.read()
        assert ("libsdtapi_U.so", "SDT_ClosePort") not in reader_sim.calls()
    assert reader.closed
    assert reader_sim.calls()[-1] == ("libsdtapi_U.so", "SDT_ClosePort")


def test_an_exception_inside_the_with_block_closes_the_port_too(reader_sim) -> None:
    with pytest.raises(KeyError):
        with idmod.Reader(1001):
            raise KeyError("the host's own failure")
    assert reader_sim.calls()[-1] == ("libsdtapi_U.so", "SDT_ClosePort")


def test_a_reader_never_closed_closes_its_port_when_collected(reader_sim) -> None:
    reader = idmod.Reader(1001)
    reader.read()
    del reader
    gc.collect()
    assert reader_sim.calls()[-1] == ("libsdtapi_U.so", "SDT_ClosePort")


@pytest.mark.parametrize("leave", ["collected", "closed"])
def test_a_reader_left_behind_does_not_close_a_newer_ones_port(reader_sim, leave) -> None:
    first = idmod.Reader(1001)
    second = idmod.Reader(1001)
    if leave == "closed":
        first.close()
    del first
    gc.collect()
    assert ("libsdtapi_U.so", "SDT_ClosePort") not in reader_sim.calls()
    assert second.read().name == RESIDENT_NAME
    second.close()
    assert reader_sim.calls()[-1] == ("libsdtapi_U.so", "SDT_ClosePort")


@pytest.mark.parametrize("card, results, faults, error_class, status, export, result, module_code", [
    # The simulated module's search answers 128 with no card in the field.
    (None, None, None, idmod.NoCardError, "NoCard", "RDK_Authenticate", 2, 128),
    # The module finds the card but refuses to select it (65: its failure).
    ("resident", {"SDT_SelectIDCard": 65}, None, idmod.ModuleRefusedError, "ModuleRefused",
     "RDK_Authenticate", 3, 65),
    # The card leaves the reader as it is selected: the read finds none.
    ("resident", None, {"RemoveCardAfter": "SDT_SelectIDCard"}, idmod.NoCardError, "NoCard",
     "RDK_Read_Content", 0, 128),
    # The reader stops answering (2) once the port is open.
    ("resident", {"SDT_StartFindIDCard": 2}, None, idmod.NoReaderError, "NoReader",
     "RDK_Authenticate", 2, 2),
])
def test_a_card_that_cannot_be_read_is_a_clear_error(reader_sim, card, results, faults,
                                                     error_class, status, export, result,
                                                     module_code) -> None:
    reader_sim.put(card, results=results, faults=faults)
    with idmod.Reader(1001) as reader:
        with pytest.raises(error_class) as raised:
            reader.read()
    error = raised.value
    assert type(error) is error_class and error.status == status
    assert error.export == export and error.result == result
    assert error.module_code == module_code, "the module's own code travels with the error"
    assert error.message.startswith(status + ": "), "the library's own words"


def test_an_unplugged_reader_is_no_reader(reader_sim) -> None:
    reader_sim.put("resident", faults={"Unplugged": "1"})
    with pytest.raises(idmod.NoReaderError) as raised:
        idmod.Reader(1001)
    assert raised.value.export == "RDK_InitComm" and raised.value.result == 0
    assert raised.value.module_code == 1
    reader_sim.put("resident")
    with idmod.Reader(1001) as reader:
        assert reader.read().name == RESIDENT_NAME


@pytest.mark.parametrize("close", ["through the reader", "behind its back"])
def test_a_closed_port_is_port_closed(reader_sim, close) -> None:
    reader = idmod.Reader(1001)
    if close == "through the reader":
        reader.close()
    else:
        from idmod import _library

        assert _library.load().RDK_CloseComm() == 1
    with pytest.raises(idmod.PortClosedError) as raised:
        reader.read()
    assert raised.value.status == "PortClosed"
    reader.close()


def test_options_reach_the_library(reader_sim, tmp_path: Path) -> None:
    for name in ("wz.txt", "fp.dat", "xp.wlt"):
        (reader_sim.folder / name).unlink(missing_ok=True)
    with idmod.Reader(1001, options={"WriteFiles": "0"}) as reader:
        assert reader.read().faces is not None
    assert not (reader_sim.folder / "wz.txt").exists()

    with idmod.Reader(1001, options={"WriteFiles": 1, "OutputFolder": str(tmp_path)}) as reader:
        reader.read()
    assert (tmp_path / "wz.txt").is_file() and (tmp_path / "front.jpg").is_file()
    assert not (reader_sim.folder / "wz.txt").exists()


def test_a_refused_option_is_bad_option(reader_sim) -> None:
    with pytest.raises(idmod.BadOptionError) as raised:
        idmod.Reader(1001, options={"NoSuchOption": "1"})
    assert raised.value.status == "BadOption"
    assert reader_sim.calls() == [], "a refused option opens no port"


def test_the_security_module_identity(reader_sim) -> None:
    with idmod.Reader(1001) as reader:
        assert reader.sam_id() == "05.01-20261222-0000001-2026122201"


# Child processes: the library is loaded once per process and takes its reader module from its
# own folder.
REPORT_ERROR = """
import json, idmod
try:
    idmod.Reader({port})
    print(json.dumps({{"opened": True}}))
except idmod.IdmodError as error:
    print(json.dumps({{"class": type(error).__name__, "status": error.status,
                       "export": error.export, "result": error.result, "text": str(error)}}))
"""


@pytest.mark.parametrize("port, export, result", [
    (1001, "RDK_InitComm", -2),
    (None, "Idmod_FindReader", 0),
])
def test_a_missing_module_library_is_no_module(tmp_path: Path, port, export, result) -> None:
    folder = install(tmp_path / "lib", libraries=("libidmod.so",))
    done = run_python(REPORT_ERROR.format(port=port),
                      {"IDMOD_LIBRARY": str(folder / "libidmod.so"), "PYTHONPATH": str(PACKAGE_ROOT)})
    assert done.returncode == 0, done.stderr
    report = json.loads(done.stdout)
    assert report["class"] == "NoModuleError" and report["status"] == "NoModule"
    assert (report["export"], report["result"]) == (export, result)
    assert "Could not get" not in done.stderr, "Reader sets Messages=0: no message"


def test_a_library_that_cannot_be_loaded_is_library_not_loaded(tmp_path: Path) -> None:
    done = run_python(REPORT_ERROR.format(port=1001),
                      {"IDMOD_LIBRARY": str(tmp_path / "libidmod.so"),
                       "PYTHONPATH": str(PACKAGE_ROOT)})
    report = json.loads(done.stdout)
    assert report["class"] == "LibraryNotLoaded" and report["status"] is None
    assert str(tmp_path / "libidmod.so") in report["text"]


def test_without_the_variable_the_library_in_the_packages_tree_is_loaded(tmp_path: Path) -> None:
    # The Linux package's layout: python/idmod/ beside lib/.
    shutil.copytree(PACKAGE_ROOT / "idmod", tmp_path / "python" / "idmod")
    folder = install(tmp_path / "lib")
    (folder / "sdtapi.ini").write_text("[Card]\nFile=cards/resident.card\nPresent=1\n"
                                       "[Trace]\nFile=calls.trace\n", encoding="utf-8")
    done = run_python("import idmod; print(idmod.library_candidates()[0]);"
                      "print(idmod.Reader().read().name)",
                      {"PYTHONPATH": str(tmp_path / "python")}, cwd=tmp_path)
    assert done.returncode == 0, done.stderr
    assert done.stdout.splitlines() == [str(folder / "libidmod.so"), RESIDENT_NAME]


def test_status_names_follow_the_header_numbers() -> None:
    """The package names each number of Idmod_GetLastStatus as Idmod.h's IDMOD_STATUS_ does."""
    header = (PACKAGE_ROOT.parents[1] / "include" / "Idmod.h").read_text(encoding="ascii")
    # They stand from IDMOD_STATUS_OK to the declaration (RDK_GetStatus has IDMOD_STATUS_READY).
    block = header[header.index("#define IDMOD_STATUS_OK 0"):header.index("Idmod_GetLastStatus(void);")]
    numbered = {int(number): name for name, number in
                re.findall(r"^#define IDMOD_STATUS_([A-Z]+) ([0-9]+)$", block, re.M)}
    assert sorted(numbered) == list(range(len(STATUS_NAMES)))
    assert [numbered[n] for n in sorted(numbered)] == [name.upper() for name in STATUS_NAMES]
    assert status_name(len(STATUS_NAMES)) == f"Status{len(STATUS_NAMES)}"
