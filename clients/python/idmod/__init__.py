"""Reads Chinese identity cards through Idmod (libidmod.so on Linux, Idmod.dll on Windows).

    import idmod

    with idmod.Reader(options={"WriteFiles": "0"}) as reader:
        card = reader.read()
    print(card.name, card.id_number)

The library is the one that $IDMOD_LIBRARY names, else the one in the package's own folder
tree (idmod/lib/, or lib/ beside the package's folder as the Linux package lays it out), else
the system's.
"""

from ._library import LIBRARY_VARIABLE, library_candidates
from .cards import (Card, Face, Faces, ForeignCardNew, ForeignCardOld, Photo, ResidencePermit,
                    ResidentCard)
from .errors import (BadOptionError, IdmodError, LibraryNotLoaded, ModuleRefusedError,
                     NoCardError, NoModuleError, NoReaderError, PortClosedError)
from .printing import print_face, write_copy_sheet
from .reader import (READ_MODE_FULL, READ_MODE_NO_FILES, READ_MODE_RAW, READ_MODE_TEXT_AND_PHOTO,
                     Reader, find_reader, last_error, library_version, read, set_option)

__version__ = "1.0.0"

__all__ = [
    "BadOptionError", "Card", "Face", "Faces", "ForeignCardNew", "ForeignCardOld", "IdmodError",
    "LIBRARY_VARIABLE", "LibraryNotLoaded", "ModuleRefusedError", "NoCardError", "NoModuleError",
    "NoReaderError", "Photo", "PortClosedError", "READ_MODE_FULL", "READ_MODE_NO_FILES",
    "READ_MODE_RAW", "READ_MODE_TEXT_AND_PHOTO", "Reader", "ResidencePermit", "ResidentCard",
    "find_reader", "last_error", "library_candidates", "library_version", "read", "set_option",
    "print_face", "write_copy_sheet",
]
