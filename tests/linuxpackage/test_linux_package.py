"""The Linux package, unpacked into an empty folder, reads the sample resident card: through
its Python package, its demo host, a C host built against its header and library, and its
reader service over the loopback."""

from __future__ import annotations

import json
import os
import re
import subprocess
import sys
import tarfile
from pathlib import Path

import pytest

from package_helpers import HOLDER, LINUX_ARCHIVE as ARCHIVE, LINUX_NAME as NAME, ROOT, VERSION, ask
from package_helpers import free_port, host_environment as clean_env, running_service

SHIPPED = ["README.txt", "LICENSE", "include/Idmod.h", "bin/read-card", "lib/libidmod.so",
           "lib/libsdtapi_U.so", "lib/libsdtapi_D.so", "lib/libWltRS.so", "lib/sdtapi.ini",
           "lib/cards/resident.card", "lib/cards/permit-hk.card", "python/idmod/__init__.py",
           "python/idmod/py.typed", "python/pyproject.toml", "python/README.md",
           "docs/api-reference.md", "bin/idmod-service", "lib/idmod-service.service",
           "docs/service.md", "lib/pkgconfig/idmod.pc", "lib/cmake/Idmod/IdmodConfig.cmake",
           "lib/cmake/Idmod/IdmodConfigVersion.cmake", "clients/js/idmod.js",
           "examples/web/index.html", "examples/web/demo.js", "examples/host/host.c",
           "examples/host/CMakeLists.txt", "examples/read-card-linux/ReadCardLinux.cpp",
           "examples/common/CardFields.h", "examples/common/CardKindFields.h",
           "python/idmod/card_kinds.json", "examples/web/card-kinds.js"]

C_HOST = r"""
#include <Idmod.h>
#include <stdio.h>

int main(void) {
  IDMOD_WCHAR name[IDMOD_FIELD_SIZE / sizeof(IDMOD_WCHAR)];
  int size = (int)sizeof name, i;
  if (RDK_InitComm(1001) != IDMOD_INITCOMM_OPENED) return 2;
  if (RDK_Authenticate() != IDMOD_AUTH_SELECTED) return 3;
  if (RDK_Read_Content(IDMOD_READ_MODE_NO_FILES) != IDMOD_READ_DONE) return 4;
  if (GetPeopleNameU(name, &size) != 1) return 5;
  for (i = 0; i < size / 2 - 1; ++i) printf("%04x ", name[i]);
  printf("\n");
  return RDK_CloseComm() == IDMOD_CLOSECOMM_CLOSED ? 0 : 6;
}
"""


@pytest.fixture(scope="module")
def unpacked(tmp_path_factory: pytest.TempPathFactory) -> Path:
    if not ARCHIVE.is_file():
        pytest.fail(f"{ARCHIVE} is missing: run scripts/package-linux")
    target = tmp_path_factory.mktemp("unpacked")
    assert not any(target.iterdir())
    with tarfile.open(ARCHIVE) as archive:
        names = archive.getnames()
        assert all(n == NAME or n.startswith(NAME + "/") for n in names), "one top folder"
        archive.extractall(target)
    return target / NAME


def test_the_package_holds_library_header_simulated_reader_python_and_docs(unpacked) -> None:
    missing = [path for path in SHIPPED if not (unpacked / path).is_file()]
    assert missing == []
    assert "File=cards/resident.card" in (unpacked / "lib/sdtapi.ini").read_text()


def test_python_reads_the_sample_holders_name_from_the_unpacked_package(unpacked) -> None:
    done = subprocess.run(
        [sys.executable, "-c", "import idmod; print(idmod.Reader().read().name)"],
        env=clean_env(PYTHONPATH=str(unpacked / "python")), cwd=unpacked.parent,
        capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    assert done.stdout == HOLDER + "\n"


def test_the_demo_host_reads_the_sample_card(unpacked) -> None:
    done = subprocess.run([str(unpacked / "bin/read-card"), "--json"], env=clean_env(),
                          cwd=unpacked.parent, capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stdout + done.stderr
    assert json.loads(done.stdout)["card"]["PeopleName"] == HOLDER


def test_a_c_host_builds_against_the_header_and_reads_the_card(unpacked, tmp_path) -> None:
    source = tmp_path / "host.c"
    source.write_text(C_HOST, encoding="utf-8")
    host = tmp_path / "host"
    subprocess.run(["gcc", "-std=c89", "-Wall", "-Wextra", "-Werror", f"-I{unpacked}/include",
                    str(source), f"-L{unpacked}/lib", "-lidmod",
                    f"-Wl,-rpath,{unpacked}/lib", "-o", str(host)], check=True)
    done = subprocess.run([str(host)], env=clean_env(), capture_output=True, text=True,
                          timeout=120)
    assert done.returncode == 0, done.stdout + done.stderr
    assert done.stdout.split() == [f"{ord(c):04x}" for c in HOLDER]


def test_nothing_shipped_points_into_the_build_tree(unpacked) -> None:
    for program in ["bin/read-card", "bin/idmod-service", "lib/libidmod.so"]:
        dynamic = subprocess.run(["readelf", "-d", str(unpacked / program)],
                                 capture_output=True, text=True, check=True).stdout
        paths = re.findall(r"R(?:UN)?PATH.*\[(.*)\]", dynamic)
        assert all(p.startswith("$ORIGIN") for path in paths for p in path.split(":")), paths


def test_the_python_package_installs_without_the_network(unpacked, tmp_path) -> None:
    # An installed copy no longer lies beside lib/: it is told where the library is.
    done = subprocess.run(
        [sys.executable, "-m", "pip", "install", "--quiet", "--no-build-isolation", "--no-index",
         "--target", str(tmp_path / "site"), str(unpacked / "python")],
        env=clean_env(PIP_DISABLE_PIP_VERSION_CHECK="1"), capture_output=True, text=True,
        timeout=300)
    assert done.returncode == 0, done.stdout + done.stderr
    assert (tmp_path / "site" / "idmod" / "py.typed").is_file()
    assert (tmp_path / "site" / "idmod" / "card_kinds.json").is_file()
    done = subprocess.run(
        [sys.executable, "-c", "import idmod; print(idmod.__file__); print(idmod.read().name)"],
        env=clean_env(PYTHONPATH=str(tmp_path / "site"),
                      IDMOD_LIBRARY=str(unpacked / "lib" / "libidmod.so")),
        cwd=tmp_path, capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    assert done.stdout.splitlines() == [str(tmp_path / "site" / "idmod" / "__init__.py"), HOLDER]


def test_the_library_carries_its_soname_with_the_links_to_it(unpacked) -> None:
    lib = unpacked / "lib"
    assert os.readlink(lib / "libidmod.so") == "libidmod.so.1"
    assert os.readlink(lib / "libidmod.so.1") == f"libidmod.so.{VERSION}"
    dynamic = subprocess.run(["readelf", "-d", str(lib / f"libidmod.so.{VERSION}")],
                             capture_output=True, text=True, check=True).stdout
    assert "Library soname: [libidmod.so.1]" in dynamic


def test_the_demo_pages_imports_are_in_the_package(unpacked) -> None:
    page = unpacked / "examples/web"
    for script in page.glob("*.js"):
        for target in re.findall(r"^import .* from '([^']+)';", script.read_text(), re.M):
            assert (page / target).resolve().is_file(), f"{script.name} imports {target}"
            assert unpacked in (page / target).resolve().parents


def readme_build_commands(readme: str) -> list[str]:
    """The command lines of the README's "Building a host" section, as printed."""
    section = readme.split("\nBuilding a host", 1)[1].split("\n\n", 1)[0]
    return [line.strip() for line in section.splitlines() if re.match(r"    [^ (]", line)]


def test_the_readmes_build_lines_work_as_printed(unpacked, tmp_path) -> None:
    commands = readme_build_commands((unpacked / "README.txt").read_text(encoding="utf-8"))
    assert len(commands) >= 5 and any("pkg-config" in c for c in commands), commands
    assert any("find_package" in line or "CMAKE_PREFIX_PATH" in line for line in commands)
    # A copy of the package elsewhere, so that nothing is found by where it was built.
    copy = tmp_path / "elsewhere" / NAME
    copy.parent.mkdir()
    subprocess.run(["cp", "-a", str(unpacked), str(copy)], check=True)
    env = clean_env(LC_ALL="C.UTF-8")
    env.pop("PKG_CONFIG_PATH", None)
    done = subprocess.run(["bash", "-e", "-c", "\n".join(commands)], cwd=copy, env=env,
                          capture_output=True, text=True, timeout=600)
    assert done.returncode == 0, done.stdout + done.stderr
    # Each host built prints the holder: pkg-config, by hand, CMake, and the demo host.
    assert done.stdout.count(HOLDER) >= 4, done.stdout
    for program in ["host", "build/host/host", "read-card-built"]:
        dynamic = subprocess.run(["readelf", "-d", str(copy / program)], capture_output=True,
                                 text=True, check=True).stdout
        assert "[libidmod.so.1]" in dynamic, program


def files_in(folder: Path) -> dict[str, int]:
    return {p.name: p.stat().st_mtime_ns for p in folder.iterdir()}


def test_the_reader_service_answers_from_the_unpacked_package(unpacked, tmp_path) -> None:
    # Started from elsewhere with a settings file of its own, as its systemd unit starts it.
    before = files_in(unpacked / "lib")
    port = free_port()
    settings = tmp_path / "idmod-service.ini"
    settings.write_text(f"[Service]\nPort={port}\n", encoding="utf-8")
    with running_service(unpacked / "bin/idmod-service", settings, port, clean_env(),
                         tmp_path) as (code, body):
        assert code == 200
        assert body["library"] is not None and body["modules"] == {"reader": True, "photo": True}
        assert body["reader"]["open"] is True and body["cardPresent"] is True
        code, card = ask(port, "POST", "/v1/read")
        assert code == 200 and card["fields"]["PeopleName"] == HOLDER
    # WriteFiles=0: the read wrote no card files beside the library, nor changed any there.
    assert files_in(unpacked / "lib") == before
