"""Exceptions, named by the library's status names (as Idmod_GetLastError gives them)."""

from __future__ import annotations

from typing import Dict, Optional, Type


class IdmodError(Exception):
    """A call into the library failed.

    Attributes:
        status: the library's status name ("NoModule", "PortClosed", "NoCard", "NoReader",
            "ModuleRefused", ...), the same name the last error, the reader service and the API
            reference use; None when the library itself could not be loaded.
        module_code: the reader module's own result where one decided the failure, else 0
            (128 for a card search that found no card, with the simulated reader).
        message: the library's words, "<Status>: <sentence>[: <subject>]".
        export: the export that failed, e.g. "RDK_InitComm".
        result: the value that export returned.
    """

    def __init__(self, message: str, status: Optional[str] = None, module_code: int = 0,
                 export: Optional[str] = None, result: Optional[int] = None) -> None:
        super().__init__(message)
        self.message = message
        self.status = status
        self.module_code = module_code
        self.export = export
        self.result = result

    def __str__(self) -> str:
        where = f"{self.export} returned {self.result}: " if self.export is not None else ""
        code = f" (module code {self.module_code})" if self.module_code else ""
        return f"{where}{self.message}{code}"


class LibraryNotLoaded(IdmodError):
    """libidmod.so or Idmod.dll could not be found or loaded (see idmod.library_candidates)."""


class NoModuleError(IdmodError):
    """Status NoModule: the reader-module library (libsdtapi_U.so / sdtapi_U.dll, ...) or the
    photo decoder beside the library, or one of their required entry points, is missing."""


class PortClosedError(IdmodError):
    """Status PortClosed: no port is open (the reader was closed)."""


class NoReaderError(IdmodError):
    """Status NoReader: no reader answers: the port did not open, the reader on it stopped
    answering (a pulled cable), or no USB or serial port has one (Reader(port=None))."""


class ModuleRefusedError(IdmodError):
    """Status ModuleRefused: the reader module answered a call with a failure."""


class NoCardError(IdmodError):
    """Status NoCard: the reader found no card, or the card left the reader during the read;
    the module's code stays in module_code."""


class BadOptionError(IdmodError):
    """Status BadOption: the library refused an option's name or value."""


# The library's statuses by the number Idmod_GetLastStatus returns (Idmod.h's IDMOD_STATUS_...).
STATUS_NAMES = ("Ok", "NoModule", "NoEntryPoint", "PortClosed", "ModuleRefused",
                "SecurityModuleNotReady", "NoCardKind", "PhotoNotDecoded", "BadBuffer",
                "FileNotWritten", "BadOption", "NoContent", "NoReader", "FileNotDeleted",
                "BadArgument", "NoField", "NoCard")


def status_name(number: int) -> str:
    """The status's stable name; a number this package does not know yet gives "Status<n>"."""
    return STATUS_NAMES[number] if 0 <= number < len(STATUS_NAMES) else f"Status{number}"


_STATUS_CLASSES: Dict[str, Type[IdmodError]] = {
    "NoCard": NoCardError,
    "NoModule": NoModuleError,
    "PortClosed": PortClosedError,
    "NoReader": NoReaderError,
    "ModuleRefused": ModuleRefusedError,
    "BadOption": BadOptionError,
}


def error_for(status: str, message: str, module_code: int, export: str,
              result: int) -> IdmodError:
    """The exception for a failure of `export`: the status's own class, else IdmodError."""
    cls = _STATUS_CLASSES.get(status, IdmodError)
    return cls(message, status=status, module_code=module_code, export=export, result=result)
