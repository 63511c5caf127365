"""Faces for print: the current card's faces at true card size (85.6 x 54.0 mm), and a copy
sheet that puts both on A4 for the file.

    import idmod

    with idmod.Reader() as reader:
        reader.read()
        front = reader.print_face("front", format="jpeg", dpi=300)
    idmod.write_copy_sheet("copy.jpg")

The faces come from the library (Idmod_GetPrintFace), drawn from its last mode-1 read. The copy
sheet needs Pillow (Debian's python3-pil, or `pip install idmod[print]`); the faces do not.
"""

from __future__ import annotations

import ctypes
import datetime
import io
import os
from pathlib import Path
from typing import Any, Optional, Tuple, Union

from . import _library as lib

PRINT_DPI_MIN = 150
PRINT_DPI_MAX = 600
PRINT_DPI_DEFAULT = 300

CARD_WIDTH_MM = 85.6
CARD_HEIGHT_MM = 54.0
A4_WIDTH_MM = 210.0
A4_HEIGHT_MM = 297.0

_SIDES = {"front": 0, "back": 1, 0: 0, 1: 1}
_FORMATS = {"bmp": 0, "jpeg": 1, "jpg": 1}

# Fonts that hold the sheet's Chinese words, by platform; without any the words are English.
_SHEET_FONTS = [
    "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",
    "/usr/share/fonts/wenquanyi/wqy-zenhei/wqy-zenhei.ttc",
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
    os.path.join(os.environ.get("WINDIR", r"C:\Windows"), "Fonts", "simhei.ttf"),
    os.path.join(os.environ.get("WINDIR", r"C:\Windows"), "Fonts", "msyh.ttc"),
]


def card_pixels(dpi: int) -> Tuple[int, int]:
    """The card's size in pixels at `dpi`, as the library draws it: (1011, 638) at 300."""
    return (int(CARD_WIDTH_MM * dpi / 25.4 + 0.5), int(CARD_HEIGHT_MM * dpi / 25.4 + 0.5))


def _capacity(dpi: int) -> int:
    """Room for the face at `dpi` in either format: its 24-bit bitmap file, which a JPEG of it
    never outgrows, with some to spare."""
    width, height = card_pixels(max(PRINT_DPI_MIN, min(PRINT_DPI_MAX, int(dpi))))
    return 54 + (width * 3 + 3) // 4 * 4 * height + 65536


def print_face(side: Union[str, int], format: str = "jpeg", dpi: int = PRINT_DPI_DEFAULT) -> bytes:
    """The front ("front" or 0) or back ("back" or 1) of the card that the last mode-1 read
    (READ_MODE_FULL) read, at true card size at `dpi` (150 to 600), as the bytes of a JPEG
    ("jpeg") or bitmap ("bmp") file.

    Raises ValueError for an unknown side or format, IdmodError with status "BadArgument" for a
    dpi outside 150 to 600 and "NoContent" when there is no mode-1 read to print.
    """
    from .reader import _failure, _lock

    if side not in _SIDES:
        raise ValueError(f"side must be 'front', 'back', 0 or 1, not {side!r}")
    image_format = _FORMATS.get(str(format).lower())
    if image_format is None:
        raise ValueError(f"format must be 'jpeg' or 'bmp', not {format!r}")
    capacity = _capacity(dpi)
    buffer = (ctypes.c_ubyte * capacity)()
    size = ctypes.c_int(capacity)
    with _lock:
        result = lib.load().Idmod_GetPrintFace(_SIDES[side], image_format, int(dpi), buffer,
                                               ctypes.byref(size))
        if result != 1:
            raise _failure("Idmod_GetPrintFace", result)
    return ctypes.string_at(buffer, size.value)


def _sheet_font(size: int) -> Tuple[Any, bool]:
    """A font of `size` pixels that holds Chinese, and True; else Pillow's own, and False."""
    from PIL import ImageFont  # type: ignore[import]  # Pillow 9 ships no type hints

    for path in _SHEET_FONTS:
        if os.path.isfile(path):
            try:
                return ImageFont.truetype(path, size), True
            except OSError:
                continue
    return ImageFont.load_default(), False


def write_copy_sheet(path: Union[str, "os.PathLike[str]"], dpi: int = PRINT_DPI_DEFAULT,
                     date: Optional[datetime.date] = None) -> Path:
    """Writes the copy sheet of the card that the last mode-1 read read: both faces at true card
    size on an A4 page (front above back, centred), the date (`date`, default today) and a free
    "for" line under them, as one JPEG at `dpi` that says its resolution, so that it prints at
    card size. Returns the path written.

    Needs Pillow; raises the errors of print_face() when there is no card to print.
    """
    try:
        from PIL import Image, ImageDraw
    except ImportError as missing:
        raise ImportError("write_copy_sheet needs Pillow: install python3-pil (Debian) or "
                          "Pillow (pip install idmod[print])") from missing

    def mm(value: float) -> int:
        return int(value * dpi / 25.4 + 0.5)

    faces = [Image.open(io.BytesIO(print_face(side, "bmp", dpi))).convert("RGB")
             for side in ("front", "back")]
    sheet = Image.new("RGB", (mm(A4_WIDTH_MM), mm(A4_HEIGHT_MM)), (255, 255, 255))
    top = mm(20)
    for face in faces:
        sheet.paste(face, ((sheet.width - face.width) // 2, top))
        top += face.height + mm(12)
    draw = ImageDraw.Draw(sheet)
    font, chinese = _sheet_font(mm(4.2))
    left = (sheet.width - faces[0].width) // 2
    when = (date or datetime.date.today()).isoformat()
    date_words = f"日期 Date: {when}" if chinese else f"Date: {when}"
    for_words = "用于 For:" if chinese else "For:"
    line_y = top + mm(4)
    draw.text((left, line_y), date_words, font=font, fill=(0, 0, 0))
    line_y += mm(12)
    draw.text((left, line_y), for_words, font=font, fill=(0, 0, 0))
    words_end = left + int(draw.textlength(for_words, font=font)) + mm(3)
    baseline = line_y + mm(5)
    draw.line((words_end, baseline, left + faces[0].width, baseline), fill=(0, 0, 0),
              width=max(1, mm(0.25)))
    target = Path(path)
    sheet.save(target, format="JPEG", quality=92, dpi=(dpi, dpi))
    return target
