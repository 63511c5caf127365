"""The reader: opens a port, reads the card on it and closes the port again."""

from __future__ import annotations

import ctypes
import itertools
import threading
from types import TracebackType
from typing import Any, Dict, List, Mapping, Optional, Tuple, Type, Union

from . import _library as lib
from ._kinds import CARD_KINDS as _CARD_KINDS
from .cards import (Card, Face, Faces, ForeignCardNew, ForeignCardOld, Photo, ResidencePermit,
                    ResidentCard)
from .errors import IdmodError, PortClosedError, error_for, status_name

# Read modes of RDK_Read_Content: which files the read leaves beside the library (or in the
# OutputFolder option's folder). Only mode 1 draws the faces.
READ_MODE_FULL = 1
READ_MODE_RAW = 2
READ_MODE_NO_FILES = 3
READ_MODE_TEXT_AND_PHOTO = 4

# The library holds one port and one "last card" per process, so reads from several threads,
# each a sequence of calls, take turns as a whole.
_lock = threading.RLock()
# The number of the Reader whose port is open, so that a Reader left to the garbage collector
# never closes the port that a newer one opened. A number, not a reference: the collector must
# still be able to take a Reader that was never closed.
_owner = 0
_numbers = itertools.count(1)

_CARD_CLASSES: Tuple[Type[Card], ...] = (ResidentCard, ForeignCardOld, ResidencePermit,
                                          ForeignCardNew)
_CLASSES: Dict[str, Type[Card]] = {cls.kind: cls for cls in _CARD_CLASSES}

# The letter GetCertTypeU delivers for each card kind (empty for the resident card).
_KINDS: Dict[str, Type[Card]] = {kind["letter"]: _CLASSES[kind["key"]] for kind in _CARD_KINDS}

# Each kind's text fields: the dataclass attribute and the "U" accessor that delivers it.
_TEXT_FIELDS: Dict[Type[Card], List[Tuple[str, str]]] = {
    _CLASSES[kind["key"]]: [(field["attribute"], field["accessor"]) for field in kind["fields"]]
    for kind in _CARD_KINDS
}

# The kinds whose text record holds an issue count (GetIssuesNum).
_WITH_ISSUES_NUM = tuple(_CLASSES[kind["key"]] for kind in _CARD_KINDS if kind["issuesNum"])


def last_error() -> Tuple[str, str, int]:
    """The calling thread's last failure as the library tells it: (status, message, module
    code), e.g. ("PortClosed", "PortClosed: no port is open", 0)."""
    library = lib.load()
    code = ctypes.c_int(0)
    text = (lib.WCHAR * (lib.LAST_ERROR_SIZE // 2))()
    size = ctypes.c_int(lib.LAST_ERROR_SIZE)
    status = status_name(library.Idmod_GetLastStatus())
    if library.Idmod_GetLastError(ctypes.byref(code), text, ctypes.byref(size)) != 1:
        return status, "the library did not say why", 0
    return status, lib.units_text(text, size.value), code.value


def _failure(export: str, result: int, status: Optional[str] = None,
             what: Optional[str] = None) -> IdmodError:
    """The exception for a failure of `export`, with the library's last error; `status` and
    `what` name the failure where the library's status does not say it plainly."""
    library_status, message, module_code = last_error()
    if what:
        message = f"{what} ({message})"
    return error_for(status or library_status, message, module_code, export, result)


def set_option(name: str, value: str) -> None:
    """Sets one of the library's options (Idmod_SetOption), for the whole process: Messages,
    WriteFiles, OutputFolder, Log (docs/api-reference.md). Raises BadOptionError when refused."""
    with _lock:
        if lib.load().Idmod_SetOption(lib.text_units(name), lib.text_units(value)) != 1:
            raise _failure("Idmod_SetOption", 0)


def find_reader() -> int:
    """The port of the attached reader (Idmod_FindReader): USB 1001 to 1016, then serial 1 to
    16. Raises NoReaderError when no port has one, NoModuleError without a module library."""
    with _lock:
        port = ctypes.c_int(0)
        if lib.load().Idmod_FindReader(ctypes.byref(port)) != 1:
            raise _failure("Idmod_FindReader", 0)
        return port.value


def library_version() -> str:
    """The loaded library's version, e.g. "1.0.0"."""
    number = lib.load().Idmod_GetVersion()
    return f"{number // 10000}.{number // 100 % 100}.{number % 100}"


class Reader:
    """The card reader on one port. Open while the object lives, or as a context manager:

        with idmod.Reader() as reader:
            card = reader.read()
            print(card.name)

    Args:
        port: 1001 to 1016 for a USB reader, 1 to 16 for a serial one; None finds the reader's
            port (Idmod_FindReader).
        options: library options set before the port opens, e.g. {"WriteFiles": "0"} so that no
            card data lands on disk. Options hold for the whole process. Unless given here,
            Messages is set to "0": failures come as exceptions, never as a message box.

    The library serves one port per process: open one Reader at a time.
    """

    def __init__(self, port: Optional[int] = None,
                 options: Optional[Mapping[str, Union[str, int]]] = None) -> None:
        global _owner
        self._open = False
        self._number = next(_numbers)
        self._face_buffer: Optional["ctypes.Array[ctypes.c_ubyte]"] = None
        # Kept for the Reader's life: each accessor overwrites what it delivers, and a fresh
        # zeroed array per call cost more than the call itself.
        self._text_buffer = (lib.WCHAR * (lib.FIELD_SIZE // 2))()
        self._block_buffers: Dict[int, "ctypes.Array[ctypes.c_ubyte]"] = {}
        self.port = 0
        settings = {name: str(value) for name, value in (options or {}).items()}
        if not any(name.lower() == "messages" for name in settings):
            settings = {"Messages": "0", **settings}
        with _lock:
            self._library = lib.load()
            for name, value in settings.items():
                set_option(name, value)
            chosen = find_reader() if port is None else int(port)
            result = self._library.RDK_InitComm(chosen)
            if result != 1:
                raise _failure("RDK_InitComm", result)
            self.port = chosen
            self._open = True
            _owner = self._number

    def __enter__(self) -> "Reader":
        return self

    def __exit__(self, exc_type: Optional[Type[BaseException]],
                 exc: Optional[BaseException], traceback: Optional[TracebackType]) -> None:
        self.close()

    def __del__(self) -> None:
        try:
            if self._open and _owner == self._number:
                self.close()
        except Exception:
            pass

    @property
    def closed(self) -> bool:
        return not self._open

    def close(self) -> None:
        """Closes the port (RDK_CloseComm). The card read last stays readable from the objects
        read() returned; closing twice does nothing."""
        global _owner
        with _lock:
            if not self._open:
                return
            self._open = False
            if _owner != self._number:
                # A newer Reader has opened the port since: it is that one's to close.
                return
            _owner = 0
            # The port counts as closed whatever the module answered.
            self._library.RDK_CloseComm()

    def sam_id(self) -> str:
        """The reader's security-module identity (RDK_GetSAMIDU)."""
        with _lock:
            self._check_open()
            text = (lib.WCHAR * 71)()
            result = self._library.RDK_GetSAMIDU(text)
            if result != 1:
                raise _failure("RDK_GetSAMIDU", result)
            return _zero_terminated(text)

    def read(self, mode: int = READ_MODE_FULL) -> Card:
        """Finds, selects and reads the card on the reader, and returns it as the dataclass of
        its kind (ResidentCard, ForeignCardOld, ResidencePermit or ForeignCardNew).

        mode is RDK_Read_Content's read mode, which also says which files the read writes
        (docs/api-reference.md); faces are drawn only in mode 1 (READ_MODE_FULL).

        Raises NoCardError when there is no card to read (also one pulled away during the
        read), NoReaderError when the reader stopped answering (a pulled cable),
        PortClosedError after close(), NoModuleError without the reader's libraries,
        IdmodError for any other failure.
        """
        with _lock:
            self._check_open()
            found = self._library.RDK_Authenticate()
            if found != 1:
                raise _failure("RDK_Authenticate", found)
            result = self._library.RDK_Read_Content(int(mode))
            if result != 1:
                raise _failure("RDK_Read_Content", result)
            return self._collect(mode == READ_MODE_FULL)

    def print_face(self, side: Union[str, int], format: str = "jpeg",
                   dpi: int = 300) -> bytes:
        """The front ("front" or 0) or back ("back" or 1) of the card this process read last in
        mode 1, at true card size (85.6 x 54.0 mm) at `dpi` (150 to 600), as JPEG ("jpeg") or
        bitmap ("bmp") bytes; see idmod.printing.print_face."""
        from .printing import print_face

        return print_face(side, format, dpi)

    def _check_open(self) -> None:
        if not self._open:
            raise PortClosedError("PortClosed: this Reader was closed", status="PortClosed")

    def _text(self, accessor: str) -> str:
        units = self._text_buffer
        size = ctypes.c_int(lib.FIELD_SIZE)
        result = getattr(self._library, accessor)(units, ctypes.byref(size))
        if result != 1:
            raise _failure(accessor, result)
        return lib.units_text(units, size.value)

    def _block(self, accessor: str, capacity: int) -> Optional[bytes]:
        buffer = self._block_buffers.get(capacity)
        if buffer is None:
            buffer = self._block_buffers[capacity] = (ctypes.c_ubyte * capacity)()
        size = ctypes.c_int(capacity)
        if getattr(self._library, accessor)(buffer, ctypes.byref(size)) != 1:
            return None
        # GetWltData leaves the size as it was; every other block sets it to its length. The
        # bytes are copied in one step: a slice of a ctypes array is a list of ints first.
        return ctypes.string_at(buffer, max(0, min(size.value, capacity)))

    def _face(self, side: int, image_format: int) -> bytes:
        if self._face_buffer is None:
            self._face_buffer = (ctypes.c_ubyte * lib.FACE_SIZE)()
        size = ctypes.c_int(lib.FACE_SIZE)
        result = self._library.Idmod_GetFaceImage(side, image_format, self._face_buffer,
                                                  ctypes.byref(size))
        if result != 1:
            raise _failure("Idmod_GetFaceImage", result)
        return ctypes.string_at(self._face_buffer, size.value)

    def _collect(self, with_faces: bool) -> Card:
        letter = self._text("GetCertTypeU")
        kind = _KINDS.get(letter)
        if kind is None:
            raise error_for("NoCardKind", f"NoCardKind: a card of kind '{letter}'", 0,
                            "GetCertTypeU", 1)
        values: Dict[str, Any] = {name: self._text(accessor)
                                     for name, accessor in _TEXT_FIELDS[kind]}
        sex_code, size = ctypes.c_int(0), ctypes.c_int(ctypes.sizeof(ctypes.c_int))
        result = self._library.GetSexCode(ctypes.byref(sex_code), ctypes.byref(size))
        if result != 1:
            raise _failure("GetSexCode", result)
        values["sex_code"] = sex_code.value
        if issubclass(kind, _WITH_ISSUES_NUM):
            issues = ctypes.c_int(0)
            result = self._library.GetIssuesNum(ctypes.byref(issues))
            if result != 1:
                raise _failure("GetIssuesNum", result)
            values["issues_num"] = issues.value
        compressed = self._block("GetWltData", lib.WLT_SIZE) or b""
        values["photo"] = Photo(jpeg=self._block("GetJpgData", lib.JPG_SIZE),
                                bitmap=self._block("GetBMPData", lib.BMP_SIZE),
                                compressed=compressed)
        fingerprint = self._block("GetFPDate", lib.FP_SIZE)
        # A card without a fingerprint delivers a block of zeros.
        values["fingerprint"] = fingerprint if fingerprint and any(fingerprint) else None
        values["faces"] = None
        if with_faces:
            values["faces"] = Faces(front=Face(self._face(0, 0), self._face(0, 1)),
                                    back=Face(self._face(1, 0), self._face(1, 1)))
        return kind(**values)


def _zero_terminated(units: "ctypes.Array[ctypes.c_uint16]") -> str:
    raw = bytes(units)
    for i in range(0, len(raw) - 1, 2):
        if raw[i] == 0 and raw[i + 1] == 0:
            raw = raw[:i]
            break
    return raw.decode("utf-16-le", errors="replace")


def read(port: Optional[int] = None, mode: int = READ_MODE_FULL,
         options: Optional[Mapping[str, Union[str, int]]] = None) -> Card:
    """Opens the reader, reads the card on it and closes the reader again."""
    with Reader(port, options) as reader:
        return reader.read(mode)
