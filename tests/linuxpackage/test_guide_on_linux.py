"""The integration guide's snippets that name Linux, followed to the letter against the unpacked
Linux package: the C# program compiled as printed with Mono's mcs and run under mono beside
libidmod.so, and the unattended host's C read with the guide's Linux Idmod.ini beside the library,
writing nothing until files are turned on, and then only into the user's data folder."""

from __future__ import annotations

import re
import subprocess
import tarfile
from pathlib import Path

import pytest

from package_helpers import HOLDER, LINUX_ARCHIVE as ARCHIVE, LINUX_NAME as NAME, ROOT, host_environment


def snippet(name: str) -> str:
    guide = (ROOT / "docs/integration-guide.md").read_text(encoding="utf-8")
    found = re.search(r"<!-- snippet: %s -->\n```\w+\n(.*?)```" % re.escape(name), guide, re.S)
    assert found, f"the guide has no snippet {name}"
    return found.group(1)


@pytest.fixture()
def package(tmp_path: Path) -> Path:
    if not ARCHIVE.is_file():
        pytest.fail(f"{ARCHIVE} is missing: run scripts/package-linux")
    with tarfile.open(ARCHIVE) as archive:
        archive.extractall(tmp_path)
    return tmp_path / NAME


def environment(**extra: str) -> dict:
    return host_environment(("IDMOD_MODULE_FOLDER", "MONO_PATH"), LC_ALL="C.UTF-8", **extra)


def files_below(folder: Path) -> dict[str, tuple[int, int]]:
    return {str(p.relative_to(folder)): (p.stat().st_size, p.stat().st_mtime_ns)
            for p in folder.rglob("*") if p.is_file()}


def test_the_csharp_snippet_compiles_as_printed_and_reads_under_mono(package, tmp_path) -> None:
    source = tmp_path / "Program.cs"
    source.write_text(snippet("read-card-csharp"), encoding="utf-8")
    program = package / "lib" / "Program.exe"
    built = subprocess.run(["mcs", "-warnaserror+", f"-out:{program}", str(source)],
                           capture_output=True, text=True, timeout=300)
    assert built.returncode == 0, built.stdout + built.stderr
    # Beside libidmod.so, started from elsewhere: the name idmod finds it.
    done = subprocess.run(["mono", str(program)], cwd=tmp_path, env=environment(),
                          capture_output=True, text=True, timeout=300)
    assert done.returncode == 0, done.stdout + done.stderr
    assert done.stdout == HOLDER + "\n"
    # The failure path through Idmod_GetLastError, with the USB reader module gone.
    (package / "lib" / "libsdtapi_U.so").unlink()
    done = subprocess.run(["mono", str(program)], cwd=tmp_path, env=environment(),
                          capture_output=True, text=True, timeout=300)
    assert done.returncode == 1
    assert done.stdout.startswith("RDK_InitComm -2: NoModule: "), done.stdout
    assert done.stdout.rstrip().endswith("(module 0)")


HARNESS = r"""#include <stdio.h>
#include <stdlib.h>
#include "Idmod.h"

static int Record(const char *name, int result) {
    printf("%s %d\n", name, result);
    return result;
}
@RECORDERS@
static void Snippet(void) {
#line 1 "integration-guide.md: unattended-read"
@CODE@
}

int main(void) {
    setvbuf(stdout, NULL, _IONBF, 0);
    Snippet();
    return 0;
}
"""


def unattended_host(package: Path, work: Path) -> Path:
    code = snippet("unattended-read")
    called = sorted(set(re.findall(r"\b((?:RDK_|Idmod_|Get)\w+)\s*\(", code)))
    recorders = "\n".join(f'#define {name}(...) Record("{name}", {name}(__VA_ARGS__))'
                          for name in called)
    source = work / "unattended.c"
    source.write_text(HARNESS.replace("@RECORDERS@", recorders).replace("@CODE@", code))
    host = work / "unattended"
    built = subprocess.run(["gcc", "-std=c99", "-Wall", "-Wextra", "-Werror",
                            f"-I{package}/include", str(source), f"-L{package}/lib", "-lidmod",
                            f"-Wl,-rpath,{package}/lib", "-o", str(host)],
                           capture_output=True, text=True, timeout=300)
    assert built.returncode == 0, built.stderr
    return host


def test_the_unattended_host_reads_with_the_guides_linux_ini(package, tmp_path) -> None:
    host = unattended_host(package, tmp_path)
    ini = snippet("unattended-ini-linux")
    assert "WriteFiles=0" in ini and "OutputFolder=~/" in ini
    # The guide's file as it stands, beside libidmod.so; the host's user has a home of its own.
    (package / "lib" / "Idmod.ini").write_text(ini)
    home = tmp_path / "home"
    home.mkdir()
    before = files_below(package)
    done = subprocess.run([str(host)], cwd=tmp_path, env=environment(HOME=str(home)),
                          capture_output=True, text=True, timeout=300)
    assert done.returncode == 0, done.stdout + done.stderr
    calls = [tuple(line.rsplit(" ", 1)) for line in done.stdout.splitlines()]
    for expected in ["Idmod_FindReader", "RDK_InitComm", "RDK_Authenticate", "RDK_Read_Content",
                     "GetPeopleNameU", "Idmod_GetFaceImage", "RDK_CloseComm"]:
        assert (expected, "1") in calls, calls
    # WriteFiles=0: no file anywhere, not even the output folder.
    assert files_below(package) == before
    assert list(home.iterdir()) == []
    # With files on, the same file puts a read's files into the user's data folder, made then.
    (package / "lib" / "Idmod.ini").write_text(ini.replace("WriteFiles=0", "WriteFiles=1"))
    done = subprocess.run([str(host)], cwd=tmp_path, env=environment(HOME=str(home)),
                          capture_output=True, text=True, timeout=300)
    assert done.returncode == 0, done.stdout + done.stderr
    written = home / ".local/share/hotel/idmod"
    assert {"wz.txt", "front.jpg", "back.jpg"} <= {p.name for p in written.iterdir()}
    assert not (package / "lib" / "wz.txt").exists()
