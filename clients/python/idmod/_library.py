"""Finds and loads libidmod.so or Idmod.dll and declares the exports the package calls."""

from __future__ import annotations

import ctypes
import ctypes.util
import os
import sys
import threading
from pathlib import Path
from typing import List, Optional

from .errors import LibraryNotLoaded

# The environment variable that names the library file to load, ahead of every other place.
LIBRARY_VARIABLE = "IDMOD_LIBRARY"

IS_WINDOWS = sys.platform == "win32"
LIBRARY_FILE = "Idmod.dll" if IS_WINDOWS else "libidmod.so"

# Buffer sizes in bytes that always hold what the exports deliver (Idmod.h's IDMOD_..._SIZE).
FIELD_SIZE = 512
BMP_SIZE = 38862
JPG_SIZE = 38862
WLT_SIZE = 1024
FP_SIZE = 1024
FACE_SIZE = 1048576
LAST_ERROR_SIZE = 2048

# The "U" exports exchange UTF-16 code units: wchar_t on Windows, uint16_t in libidmod.so (where
# wchar_t is 32 bits wide). A uint16 array is the same memory on both.
WCHAR = ctypes.c_uint16
WCHAR_P = ctypes.POINTER(WCHAR)
INT_P = ctypes.POINTER(ctypes.c_int)
BYTE_P = ctypes.POINTER(ctypes.c_ubyte)

_TEXT_ACCESSOR = [WCHAR_P, INT_P]
_BLOCK_ACCESSOR = [BYTE_P, INT_P]

# Every export the package calls, with its arguments; each returns a 32-bit int.
_PROTOTYPES = {
    "RDK_InitComm": [ctypes.c_int],
    "RDK_CloseComm": [],
    "RDK_Authenticate": [],
    "RDK_Read_Content": [ctypes.c_int],
    "RDK_GetSAMIDU": [WCHAR_P],
    "GetPeopleNameU": _TEXT_ACCESSOR,
    "GetPeopleSexU": _TEXT_ACCESSOR,
    "GetPeopleNationU": _TEXT_ACCESSOR,
    "GetPeopleBirthdayU": _TEXT_ACCESSOR,
    "GetPeopleAddressU": _TEXT_ACCESSOR,
    "GetPeopleIDCodeU": _TEXT_ACCESSOR,
    "GetDepartmentU": _TEXT_ACCESSOR,
    "GetStartDateU": _TEXT_ACCESSOR,
    "GetEndDateU": _TEXT_ACCESSOR,
    "GetNationCodeU": _TEXT_ACCESSOR,
    "GetPeopleChineseNameU": _TEXT_ACCESSOR,
    "GetPeopleCertVersionU": _TEXT_ACCESSOR,
    "GetNewAppMsgU": _TEXT_ACCESSOR,
    "GetCertTypeU": _TEXT_ACCESSOR,
    "GetPassCheckIDU": _TEXT_ACCESSOR,
    "GetOldIDCardNumberU": _TEXT_ACCESSOR,
    "GetStandbyENameU": _TEXT_ACCESSOR,
    "GetSexCode": [INT_P, INT_P],
    "GetIssuesNum": [INT_P],
    "GetBMPData": _BLOCK_ACCESSOR,
    "GetJpgData": _BLOCK_ACCESSOR,
    "GetFPDate": _BLOCK_ACCESSOR,
    "GetWltData": _BLOCK_ACCESSOR,
    "Idmod_GetVersion": [],
    "Idmod_SetOption": [WCHAR_P, WCHAR_P],
    "Idmod_GetLastError": [INT_P, WCHAR_P, INT_P],
    "Idmod_GetLastStatus": [],
    "Idmod_FindReader": [INT_P],
    "Idmod_GetFaceImage": [ctypes.c_int, ctypes.c_int, BYTE_P, INT_P],
    "Idmod_DeleteOutputFiles": [],
    "Idmod_GetPrintFace": [ctypes.c_int, ctypes.c_int, ctypes.c_int, BYTE_P, INT_P],
}

_loaded: Optional[ctypes.CDLL] = None
_load_lock = threading.Lock()


def _package_folders() -> List[Path]:
    """Folders of the package's own tree that may hold the library, nearest first.

    idmod/lib/ when the library is shipped inside the package; the folder that holds the package;
    and lib/ (bin/ on Windows) beside the folder that holds it, as the Linux package lays out
    python/idmod/ next to lib/.
    """
    package = Path(__file__).resolve().parent
    folders = [package / "lib", package.parent]
    if IS_WINDOWS:
        # A 32-bit Python loads only the x86 build, a 64-bit one only the x64 build.
        arch = "x64" if ctypes.sizeof(ctypes.c_void_p) == 8 else "x86"
        folders.insert(1, package / "lib" / arch)
        folders.append(package.parent.parent / "bin")
    else:
        folders.append(package.parent.parent / "lib")
    return folders


def library_candidates() -> List[str]:
    """The library files tried in order: $IDMOD_LIBRARY alone when it is set, else the package's
    own tree, else the system's."""
    named = os.environ.get(LIBRARY_VARIABLE)
    if named:
        return [named]
    candidates = [str(folder / LIBRARY_FILE) for folder in _package_folders()
                  if (folder / LIBRARY_FILE).is_file()]
    system = ctypes.util.find_library("idmod" if not IS_WINDOWS else "Idmod")
    if system:
        candidates.append(system)
    candidates.append(LIBRARY_FILE)
    return candidates


def _open(path: str) -> ctypes.CDLL:
    if sys.platform == "win32" and ctypes.sizeof(ctypes.c_void_p) == 4:
        # The x86 exports are stdcall: the callee removes its arguments from the stack. WinDLL
        # calls that way; CDLL would leave the stack unbalanced after every call.
        return ctypes.WinDLL(path)
    # x64 Windows and Linux have one calling convention, which CDLL uses (WinDLL on x64 is
    # the same thing under another name).
    return ctypes.CDLL(path)


def _declare(library: ctypes.CDLL) -> None:
    for name, arguments in _PROTOTYPES.items():
        function = getattr(library, name)
        function.argtypes = arguments
        function.restype = ctypes.c_int


def load() -> ctypes.CDLL:
    """The library, loaded at the first call from the first candidate that loads."""
    global _loaded
    with _load_lock:
        if _loaded is not None:
            return _loaded
        failures = []
        for candidate in library_candidates():
            try:
                library = _open(candidate)
            except OSError as error:
                failures.append(f"{candidate}: {error}")
                continue
            try:
                _declare(library)
            except AttributeError as error:
                failures.append(f"{candidate}: {error}")
                continue
            _loaded = library
            return library
        raise LibraryNotLoaded("could not load " + LIBRARY_FILE + " (" + "; ".join(failures) + ")")


def text_units(text: str) -> "ctypes.Array[ctypes.c_uint16]":
    """`text` as a zero-terminated array of UTF-16 code units."""
    encoded = text.encode("utf-16-le")
    units = (WCHAR * (len(encoded) // 2 + 1))()
    ctypes.memmove(units, encoded, len(encoded))
    return units


def units_text(units: "ctypes.Array[ctypes.c_uint16]", size_in_bytes: int) -> str:
    """The text a "U" export delivered: `size_in_bytes` counts the terminating unit."""
    length = max(size_in_bytes // 2 - 1, 0)
    return ctypes.string_at(units, length * 2).decode("utf-16-le", errors="replace")
