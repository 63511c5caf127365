"""The binding of a newer C library's names to an older glibc's versions, and the look-up of a
binary's names in an older sysroot, on small libraries made here with the machine's gcc: a newer
libc.so.6 with names moved, added and kept, and a program that takes them."""
import subprocess
import sys
from pathlib import Path

import pytest

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parents[1] / "cmake" / "linux"))
sys.path.insert(0, str(HERE))
import check_library_needs  # noqa: E402
import older_glibc_header  # noqa: E402

TRIPLET = "x86_64-linux-gnu"
# moved: old versions and a newer default, as pthread_create in glibc 2.34; kept: a default at or
# below the cap; added: only a newer version; retired: only a compatibility version.
NEWER_LIBC = """
int moved_old(void) { return 1; }
int moved_older(void) { return 2; }
int moved_new(void) { return 3; }
int kept_here(void) { return 4; }
int added_here(void) { return 5; }
int retired_here(void) { return 6; }
__asm__(".symver moved_older,moved@GLIBC_2.0");
__asm__(".symver moved_old,moved@GLIBC_2.2");
__asm__(".symver moved_new,moved@@GLIBC_2.34");
__asm__(".symver kept_here,kept@@GLIBC_2.17");
__asm__(".symver added_here,added@@GLIBC_2.36");
__asm__(".symver retired_here,retired@GLIBC_2.0");
"""
VERSIONS = """
GLIBC_2.0 { };
GLIBC_2.2 { } GLIBC_2.0;
GLIBC_2.17 { } GLIBC_2.2;
GLIBC_2.34 { } GLIBC_2.17;
GLIBC_2.36 { } GLIBC_2.34;
"""


def compile_library(folder, name, source, versions=None, libraries=()):
    (folder / (name + ".c")).write_text(source)
    command = ["gcc", "-shared", "-fPIC", "-nostdlib", "-o", str(folder / name),
               str(folder / (name + ".c")), "-Wl,-soname," + name]
    if versions:
        (folder / (name + ".map")).write_text(versions)
        command.append("-Wl,--version-script=" + str(folder / (name + ".map")))
    command += [str(library) for library in libraries]
    subprocess.run(command, check=True)
    return folder / name


@pytest.fixture(scope="module")
def newer_sysroot(tmp_path_factory):
    sysroot = tmp_path_factory.mktemp("newer")
    lib = sysroot / "lib" / TRIPLET
    lib.mkdir(parents=True)
    compile_library(lib, "libc.so.6", NEWER_LIBC, VERSIONS)
    return sysroot


def test_each_name_is_bound_to_the_newest_version_at_or_below_the_cap(newer_sysroot, tmp_path):
    header = tmp_path / "older-glibc.h"
    sys.argv = ["older_glibc_header.py", str(newer_sysroot), TRIPLET, "2.31", str(header)]
    older_glibc_header.main()
    text = header.read_text()
    assert '__asm__(".symver moved,moved@GLIBC_2.2");' in text
    assert '#define IDMOD_OLDER_GLIBC_VERSION_moved "GLIBC_2.2"' in text
    # Nothing to bind: kept's default is old enough, added has no older version (a replacement or
    # the needs check takes it), retired is declared by no header.
    for name in ("kept", "added", "retired"):
        assert "symver %s," % name not in text


@pytest.mark.parametrize("older_libraries, faults", [
    # The older C library keeps moved in libpthread.so.0, which the program names.
    ({"libc.so.6": "int kept(void) { return 0; }\n",
      "libpthread.so.0": "int moved(void) { return 0; }\n"}, []),
    # A name no library of the older sysroot has.
    ({"libc.so.6": "int kept(void) { return 0; }\n",
      "libpthread.so.0": "int other(void) { return 0; }\n"},
     ["program takes moved, which none of its libraries has in the older sysroot"]),
    # A library the older sysroot lacks altogether.
    ({"libc.so.6": "int kept(void) { return 0; }\nint moved(void) { return 0; }\n"},
     ["program needs libpthread.so.0, which the older sysroot does not have"]),
])
def test_every_name_a_binary_takes_is_looked_up_where_an_older_loader_looks(
        tmp_path, older_libraries, faults):
    newer = tmp_path / "newer"
    newer.mkdir()
    libc = compile_library(newer, "libc.so.6", "int kept(void) { return 0; }\n"
                           "int moved(void) { return 0; }\n")
    libpthread = compile_library(newer, "libpthread.so.0", "int placeholder(void) { return 0; }\n")
    program = compile_library(
        tmp_path, "program", "int kept(void); int moved(void);\n"
        "int take(void) { return kept() + moved(); }\n",
        libraries=["-Wl,--no-as-needed", libpthread, libc])
    older = tmp_path / "older"
    (older / "lib" / TRIPLET).mkdir(parents=True)
    (older / "usr" / "lib").mkdir(parents=True)
    for name, source in older_libraries.items():
        compile_library(older / "lib" / TRIPLET, name, source)
    assert check_library_needs.older_faults("program", str(program), str(tmp_path), str(older),
                                            {}) == faults
