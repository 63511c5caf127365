"""The faces for print and the copy sheet: true card size at the asked resolution, the
library's refusals as exceptions, both faces on one A4 JPEG that prints at card size."""

from __future__ import annotations

import datetime
import io
import struct
from pathlib import Path

import pytest

import idmod
from idmod.printing import card_pixels

PIL = pytest.importorskip("PIL.Image")


def jpeg_size(data: bytes) -> tuple:
    at = 2
    while at + 9 < len(data) and data[at] == 0xFF:
        marker = data[at + 1]
        if 0xC0 <= marker <= 0xC2:
            height, width = struct.unpack(">HH", data[at + 5:at + 9])
            return width, height
        at += 2 + struct.unpack(">H", data[at + 2:at + 4])[0]
    return (0, 0)


@pytest.mark.parametrize("dpi, size", [(150, (506, 319)), (300, (1011, 638)),
                                       (600, (2022, 1276))])
def test_a_print_face_is_the_card_at_true_size(reader_sim, dpi, size) -> None:
    reader_sim.put("foreign-old")
    with idmod.Reader(1001) as reader:
        reader.read()
        for side in ("front", "back", 0, 1):
            jpeg = reader.print_face(side, dpi=dpi)
            assert jpeg[:3] == b"\xff\xd8\xff" and jpeg_size(jpeg) == size
            bitmap = reader.print_face(side, format="bmp", dpi=dpi)
            assert bitmap[:2] == b"BM" and struct.unpack("<ii", bitmap[18:26]) == size
    assert card_pixels(dpi) == size


@pytest.mark.parametrize("call, error, status", [
    (lambda r: r.print_face("front", dpi=149), idmod.IdmodError, "BadArgument"),
    (lambda r: r.print_face("back", dpi=601), idmod.IdmodError, "BadArgument"),
    (lambda r: r.print_face("side"), ValueError, None),
    (lambda r: r.print_face(2), ValueError, None),
    (lambda r: r.print_face("front", format="png"), ValueError, None),
])
def test_bad_arguments_are_refused(reader_sim, call, error, status) -> None:
    with idmod.Reader(1001) as reader:
        reader.read()
        with pytest.raises(error) as raised:
            call(reader)
    if status:
        assert raised.value.status == status


def test_without_a_mode_one_read_there_is_nothing_to_print(reader_sim) -> None:
    with idmod.Reader(1001) as reader:
        reader.read(idmod.READ_MODE_NO_FILES)
        with pytest.raises(idmod.IdmodError) as raised:
            reader.print_face("front")
    assert raised.value.status == "NoContent"


def test_the_copy_sheet_holds_both_faces_at_card_size_on_a4(reader_sim, tmp_path: Path) -> None:
    from PIL import Image

    reader_sim.put("resident")
    with idmod.Reader(1001, options={"WriteFiles": "0"}) as reader:
        reader.read()
        front = Image.open(io.BytesIO(reader.print_face("front", "bmp"))).convert("RGB")
        back = Image.open(io.BytesIO(reader.print_face("back", "bmp"))).convert("RGB")
    path = idmod.write_copy_sheet(tmp_path / "copy.jpg", date=datetime.date(2027, 1, 1))
    sheet = Image.open(path)
    assert sheet.format == "JPEG"
    assert sheet.size == (2480, 3508)
    assert tuple(round(v) for v in sheet.info["dpi"]) == (300, 300)
    sheet = sheet.convert("RGB")
    # Each face where the sheet puts it, at its own pixel size: front above back, centred.
    left = (2480 - 1011) // 2
    tops = [236, 236 + 638 + 142]
    for face, top in zip((front, back), tops):
        placed = sheet.crop((left, top, left + face.width, top + face.height))
        difference = sum(abs(a - b) for a, b in zip(placed.resize((101, 64)).tobytes(),
                                                    face.resize((101, 64)).tobytes()))
        assert difference / (101 * 64 * 3) < 6
    # Below the back: the date and the "for" line in black ink, the rest of the page white.
    words = sheet.crop((left, tops[1] + 638 + 20, left + 1011, tops[1] + 638 + 400))
    assert min(words.convert("L").getdata()) < 60
    assert min(sheet.crop((0, 3000, 2480, 3508)).convert("L").getdata()) > 245
