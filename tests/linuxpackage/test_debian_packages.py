"""The Debian packages of dist/, installed as dpkg installs them into a throw-away root (their
maintainer scripts run with DPKG_ROOT, as for any root other than /), used there and purged:
lintian finds nothing to warn of; read-card reads the sample card through the simulated reader;
a C host builds with pkg-config and one with CMake's find_package(Idmod); the reader service
started by hand answers and reads; the purge leaves nothing but the system user."""

from __future__ import annotations

import json
import os
import re
import shutil
import subprocess
from pathlib import Path

import pytest

from package_helpers import HOLDER, ROOT, VERSION, ask, free_port, host_environment, running_service

DIST = Path(os.environ.get("IDMOD_DIST", ROOT / "dist"))
PACKAGES = ["libidmod1", "libidmod-dev", "idmod-service", "idmod-tools", "idmod-simulated-reader"]
LIBDIR = "usr/lib/x86_64-linux-gnu"


def debs() -> list[Path]:
    found = [DIST / f"{name}_{VERSION}_amd64.deb" for name in PACKAGES]
    missing = [str(p) for p in found if not p.is_file()]
    if missing:
        pytest.fail(f"{missing} missing: run scripts/package-deb")
    return found


def dpkg(root: Path, *args: str) -> subprocess.CompletedProcess:
    # The root holds no base system: the dependencies on libc and the rest are the host's.
    return subprocess.run(["dpkg", f"--root={root}", "--force-script-chrootless",
                           "--force-depends", "--log=/dev/null", *args],
                          capture_output=True, text=True, timeout=300)


def files_below(root: Path) -> set[str]:
    return {str(p.relative_to(root)) for p in root.rglob("*") if not p.is_dir()}


@pytest.fixture(scope="module")
def installed(tmp_path_factory: pytest.TempPathFactory):
    root = tmp_path_factory.mktemp("root")
    for folder in ["var/lib/dpkg/info", "var/lib/dpkg/updates", "var/lib/dpkg/triggers", "etc"]:
        (root / folder).mkdir(parents=True)
    (root / "var/lib/dpkg/status").touch()
    before = files_below(root)
    done = dpkg(root, "-i", *map(str, debs()))
    assert done.returncode == 0, done.stdout + done.stderr
    yield root, before


def environment(root: Path, **extra: str) -> dict:
    # The simulated reader's folder, as the packages' README names it.
    return host_environment(LC_ALL="C.UTF-8",
                            IDMOD_MODULE_FOLDER=str(root / LIBDIR / "idmod/simulated"), **extra)


def run(command: list[str], env: dict, cwd: Path | None = None) -> subprocess.CompletedProcess:
    return subprocess.run(command, env=env, cwd=cwd, capture_output=True, text=True, timeout=300)


def test_lintian_finds_no_error_or_warning() -> None:
    done = run(["lintian", "--fail-on", "error,warning", *map(str, debs())], dict(os.environ))
    tags = [line for line in done.stdout.splitlines() if re.match(r"^[EW]: ", line)]
    assert done.returncode == 0 and tags == [], done.stdout + done.stderr


def test_each_package_holds_its_files_and_the_settings_are_conffiles(installed) -> None:
    root, _ = installed
    expected = {
        "libidmod1": [f"/{LIBDIR}/libidmod.so.{VERSION}", f"/{LIBDIR}/libidmod.so.1",
                      "/etc/idmod/Idmod.ini"],
        "libidmod-dev": ["/usr/include/Idmod.h", f"/{LIBDIR}/libidmod.so",
                         f"/{LIBDIR}/pkgconfig/idmod.pc", f"/{LIBDIR}/cmake/Idmod/IdmodConfig.cmake",
                         f"/{LIBDIR}/cmake/Idmod/IdmodConfigVersion.cmake"],
        "idmod-service": ["/usr/sbin/idmod-service", "/lib/systemd/system/idmod-service.service",
                          "/etc/idmod/idmod-service.ini", "/usr/lib/sysusers.d/idmod-service.conf",
                          "/lib/udev/rules.d/60-idmod-service.rules"],
        "idmod-tools": ["/usr/bin/read-card", "/usr/share/man/man1/read-card.1.gz"],
        "idmod-simulated-reader": [f"/{LIBDIR}/idmod/simulated/libsdtapi_U.so",
                                   f"/{LIBDIR}/idmod/simulated/sdtapi.ini"],
    }
    for package, paths in expected.items():
        listed = dpkg(root, "-L", package).stdout.splitlines()
        assert [p for p in paths if p not in listed] == [], package
        assert (root / f"usr/share/doc/{package}/README.Debian").is_file(), package
    soname = run(["readelf", "-d", str(root / LIBDIR / f"libidmod.so.{VERSION}")], {}).stdout
    assert "Library soname: [libidmod.so.1]" in soname
    conffiles = {package: run(["dpkg-query", f"--admindir={root}/var/lib/dpkg", "-W",
                               "-f=${Conffiles}", package], {}).stdout.split()[0::2]
                 for package in ["libidmod1", "idmod-service"]}
    assert conffiles == {"libidmod1": ["/etc/idmod/Idmod.ini"],
                         "idmod-service": ["/etc/idmod/idmod-service.ini"]}
    # No program of the packages searches a folder of its own for libraries.
    for program in ["usr/bin/read-card", "usr/sbin/idmod-service"]:
        assert "PATH" not in run(["readelf", "-d", str(root / program)], {}).stdout, program


def test_the_service_user_its_folder_and_its_enabled_unit_are_made(installed) -> None:
    root, _ = installed
    users = {line.split(":")[0]: line.split(":") for line in
             (root / "etc/passwd").read_text().splitlines()}
    assert users["idmod"][5:] == ["/var/lib/idmod", "/usr/sbin/nologin"]
    folder = (root / "var/lib/idmod").stat()
    assert folder.st_uid == int(users["idmod"][2]) and oct(folder.st_mode & 0o777) == "0o750"
    unit = (root / "lib/systemd/system/idmod-service.service").read_text()
    assert "ExecStart=/usr/sbin/idmod-service --config /etc/idmod/idmod-service.ini\n" in unit
    assert "\nUser=idmod\n" in unit and "\nStateDirectory=idmod\n" in unit
    assert (root / "etc/systemd/system/multi-user.target.wants/idmod-service.service").is_symlink()
    rule = (root / "lib/udev/rules.d/60-idmod-service.rules").read_text().splitlines()
    assert all(line.startswith("#") for line in rule if line.strip())


def test_read_card_reads_the_sample_card(installed) -> None:
    root, _ = installed
    done = run([str(root / "usr/bin/read-card"), "--mode", "3", "--json"],
               environment(root, LD_LIBRARY_PATH=str(root / LIBDIR)))
    assert done.returncode == 0, done.stdout + done.stderr
    assert json.loads(done.stdout)["card"]["PeopleName"] == HOLDER


def test_a_host_built_with_pkg_config_reads_the_card(installed, tmp_path) -> None:
    root, _ = installed
    # pkg-config of the root: its paths below the root, /usr/include kept.
    env = environment(root, PKG_CONFIG_SYSROOT_DIR=str(root),
                      PKG_CONFIG_LIBDIR=str(root / LIBDIR / "pkgconfig"),
                      PKG_CONFIG_ALLOW_SYSTEM_CFLAGS="1", PKG_CONFIG_ALLOW_SYSTEM_LIBS="1")
    flags = run(["pkg-config", "--cflags", "--libs", "idmod"], env)
    assert flags.returncode == 0, flags.stderr
    assert run(["pkg-config", "--modversion", "idmod"], env).stdout.strip() == VERSION
    host = tmp_path / "host"
    source = root / "usr/share/doc/libidmod-dev/examples/host.c"
    built = run(["gcc", "-Wall", "-Wextra", "-Werror", str(source), *flags.stdout.split(),
                 "-o", str(host)], env)
    assert built.returncode == 0, built.stderr
    done = run([str(host)], environment(root, LD_LIBRARY_PATH=str(root / LIBDIR)))
    assert done.returncode == 0, done.stdout + done.stderr
    assert done.stdout == HOLDER + "\n"


def test_a_host_built_with_find_package_reads_the_card(installed, tmp_path) -> None:
    root, _ = installed
    project = tmp_path / "host"
    shutil.copytree(root / "usr/share/doc/libidmod-dev/examples", project)
    env = environment(root)
    configured = run(["cmake", "-S", str(project), "-B", str(project / "build"), "-G", "Ninja",
                      f"-DCMAKE_PREFIX_PATH={root / 'usr'}"], env)
    assert configured.returncode == 0, configured.stdout + configured.stderr
    built = run(["cmake", "--build", str(project / "build")], env)
    assert built.returncode == 0, built.stdout + built.stderr
    # The imported target's folder is on the program's search path: no LD_LIBRARY_PATH.
    done = run([str(project / "build/host")], env)
    assert done.returncode == 0, done.stdout + done.stderr
    assert done.stdout == HOLDER + "\n"
    # An older major version than the package's is not taken.
    (project / "CMakeLists.txt").write_text(
        (project / "CMakeLists.txt").read_text().replace("find_package(Idmod 1 ", "find_package(Idmod 2 "))
    refused = run(["cmake", "-S", str(project), "-B", str(tmp_path / "build2"), "-G", "Ninja",
                   f"-DCMAKE_PREFIX_PATH={root / 'usr'}"], env)
    assert refused.returncode != 0


def test_the_service_started_by_hand_answers_and_reads(installed, tmp_path) -> None:
    root, _ = installed
    # The installed settings, with a free port and the log in this test's folder.
    port = free_port()
    settings = tmp_path / "idmod-service.ini"
    text = (root / "etc/idmod/idmod-service.ini").read_text()
    text = re.sub(r"(?m)^Port=.*$", f"Port={port}", text)
    text = re.sub(r"(?m)^Log=.*$", f"Log={tmp_path / 'idmod.log'}", text)
    settings.write_text(text)
    # No LD_LIBRARY_PATH: the service finds libidmod.so.1 beside /usr/sbin, in /usr/lib/<triplet>.
    with running_service(root / "usr/sbin/idmod-service", settings, port, environment(root),
                         tmp_path) as (code, body):
        assert code == 200 and body["modules"] == {"reader": True, "photo": True}, body
        code, card = ask(port, "POST", "/v1/read")
        assert code == 200 and card["fields"]["PeopleName"] == HOLDER


def test_purge_leaves_nothing_but_the_system_user(installed) -> None:
    root, before = installed
    (root / "var/log/idmod").mkdir(parents=True)
    (root / "var/log/idmod/idmod.log").write_text("a line the service wrote\n")
    done = dpkg(root, "--purge", *PACKAGES)
    assert done.returncode == 0, done.stdout + done.stderr
    left = files_below(root) - before
    # Debian keeps a system user at purge; dpkg keeps its own records.
    kept = {"etc/passwd", "etc/group", "etc/shadow", "etc/gshadow", "etc/.pwd.lock"}
    assert sorted(p for p in left if p not in kept and not p.startswith("var/lib/dpkg/")) == []
    # What the service wrote goes too; only empty folders of systemd's and the log's stay.
    assert not (root / "var/log/idmod").exists() and not (root / "var/lib/idmod").exists()
    assert not (root / "etc/idmod").exists()
    assert "idmod:" in (root / "etc/passwd").read_text()
