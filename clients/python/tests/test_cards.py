"""Every sample card read through the package: its dataclass, every field, photo, fingerprint
and faces."""

from __future__ import annotations

import struct
from dataclasses import fields
from typing import Dict, Tuple, Type

import pytest

import idmod
from conftest import sample_values

# What the library makes of the codes the sample cards hold: sex and nation (GB 3304) in
# Chinese, the countries' names in Chinese.
SEX_TEXT = {"1": "男", "2": "女"}
NATION_TEXT = {"01": "汉", "02": "蒙古", "08": "壮"}
COUNTRY_TEXT = {"NLD": "荷兰", "CAN": "加拿大"}
# The new foreign card's English-name field holds 35 characters; the rest continues elsewhere.
NEW_FOREIGN_NAME_FIELD = 35

SAMPLE_CARDS = ["resident", "resident-nofp", "resident-longterm", "foreign-old", "foreign-new",
                "permit-hk", "permit-macao", "permit-taiwan"]


def expected_card(card: str) -> Tuple[Type[idmod.Card], Dict[str, object]]:
    """The dataclass and field values the sample card `card` must read as."""
    v = sample_values(card)
    common = {"sex": SEX_TEXT[v["SexCode"]], "sex_code": 0 if v["SexCode"] == "2" else 1,
              "birth_date": v["PeopleBirthday"], "id_number": v["PeopleIDCode"],
              "valid_from": v["StartDate"], "valid_to": v["EndDate"]}
    if v["kind"] == "resident":
        return idmod.ResidentCard, dict(
            common, name=v["PeopleName"], nation=NATION_TEXT[v["NationCode"]],
            nation_code=str(int(v["NationCode"])), address=v["PeopleAddress"],
            issuing_authority=v["Department"], appended_address=v.get("AppendedAddress", ""))
    if v["kind"] == "permit":
        return idmod.ResidencePermit, dict(
            common, name=v["PeopleName"], address=v["PeopleAddress"],
            issuing_authority=v["Department"], pass_number=v["PassCheckID"],
            issues_num=int(v["IssuesNum"]))
    foreign = dict(common, chinese_name=v["ChineseName"],
                   nationality=COUNTRY_TEXT[v["NationalityCode"]],
                   nationality_code=v["NationalityCode"])
    if v["kind"] == "foreign-old":
        return idmod.ForeignCardOld, dict(
            foreign, name=v["EnglishName"], authority_code=v["Department"],
            card_version=v["CertVersion"])
    name = v["EnglishName"]
    return idmod.ForeignCardNew, dict(
        foreign, name=name[:NEW_FOREIGN_NAME_FIELD],
        name_continuation=name[NEW_FOREIGN_NAME_FIELD:], old_card_number=v["OldIDCardNumber"],
        issues_num=int(v["IssuesNum"]))


def bitmap_size(data: bytes) -> Tuple[int, int, int]:
    """(width, height, bits per pixel) of a bitmap file, checking its header."""
    assert data[:2] == b"BM"
    assert struct.unpack_from("<I", data, 2)[0] == len(data)
    width, height = struct.unpack_from("<ii", data, 18)
    bits = struct.unpack_from("<H", data, 28)[0]
    return width, abs(height), bits


def jpeg_size(data: bytes) -> Tuple[int, int]:
    """(width, height) from a JPEG file's frame header."""
    assert data[:3] == b"\xff\xd8\xff" and data[-2:] == b"\xff\xd9"
    at = 2
    while at < len(data):
        marker, length = data[at + 1], struct.unpack_from(">H", data, at + 2)[0]
        if marker in (0xC0, 0xC1, 0xC2):
            height, width = struct.unpack_from(">HH", data, at + 5)
            return width, height
        at += 2 + length
    raise AssertionError("no frame header in the JPEG")


@pytest.mark.parametrize("card", SAMPLE_CARDS)
def test_every_field_of_each_sample_card(reader_sim, card: str) -> None:
    reader_sim.put(card)
    kind, expected = expected_card(card)
    with idmod.Reader(1001) as reader:
        read = reader.read(idmod.READ_MODE_NO_FILES)
    assert type(read) is kind
    text_fields = {f.name: getattr(read, f.name) for f in fields(read)
                   if f.name not in ("photo", "fingerprint", "faces")}
    assert text_fields == expected


@pytest.mark.parametrize("card", SAMPLE_CARDS)
def test_photo_and_fingerprint_of_each_sample_card(reader_sim, card: str) -> None:
    reader_sim.put(card)
    with idmod.Reader(1001) as reader:
        read = reader.read(idmod.READ_MODE_NO_FILES)
    assert bitmap_size(read.photo.bitmap) == (102, 126, 24)
    assert len(read.photo.bitmap) == 38862
    assert jpeg_size(read.photo.jpeg) == (102, 126)
    assert len(read.photo.compressed) == 1024
    if sample_values(card)["fingerprint"] == "none":
        assert read.fingerprint is None
    else:
        assert read.fingerprint is not None and len(read.fingerprint) == 1024


def test_the_blocks_are_the_files_the_read_wrote_and_stay_so_after_the_next_read(
        reader_sim) -> None:
    # The package copies each block out of a buffer it keeps for the next read: a copy that
    # stopped short, or bytes that still pointed into that buffer, would show here.
    folder = reader_sim.folder
    with idmod.Reader(1001) as reader:
        reads = []
        for card in ("resident", "foreign-new"):
            reader_sim.put(card)
            read = reader.read(idmod.READ_MODE_FULL)
            files = {name: (folder / name).read_bytes() for name in ("xp.wlt", "fp.dat")}
            assert read.photo.compressed == files["xp.wlt"]
            assert read.fingerprint == files["fp.dat"]
            reads.append((read, bytes(read.photo.bitmap), bytes(read.photo.jpeg or b"")))
        first, bitmap, jpeg = reads[0]
        assert first.photo.bitmap == bitmap and first.photo.jpeg == jpeg
        assert first.photo.bitmap != reads[1][0].photo.bitmap
        assert first.photo.compressed != reads[1][0].photo.compressed


@pytest.mark.parametrize("card", ["resident", "foreign-old", "foreign-new", "permit-hk"])
def test_a_mode_one_read_gives_both_faces_as_bitmap_and_jpeg(reader_sim, card: str) -> None:
    reader_sim.put(card)
    with idmod.Reader(1001) as reader:
        read = reader.read(idmod.READ_MODE_FULL)
    assert read.faces is not None
    for face in (read.faces.front, read.faces.back):
        width, height, bits = bitmap_size(face.bitmap)
        assert bits == 24
        # An identity card is 85.6 mm x 54 mm; its faces keep that shape.
        assert 1.5 < width / height < 1.65 and 380 <= width <= 420
        assert jpeg_size(face.jpeg) == (width, height)
    assert read.faces.front.bitmap != read.faces.back.bitmap


@pytest.mark.parametrize("mode", [idmod.READ_MODE_RAW, idmod.READ_MODE_NO_FILES,
                                  idmod.READ_MODE_TEXT_AND_PHOTO])
def test_only_mode_one_draws_faces(reader_sim, mode: int) -> None:
    with idmod.Reader(1001) as reader:
        read = reader.read(mode)
    assert read.faces is None
    assert read.name == sample_values("resident")["PeopleName"]


def test_each_kind_names_its_fields_in_the_package_table() -> None:
    from idmod._library import _PROTOTYPES
    from idmod.reader import _KINDS, _TEXT_FIELDS, _WITH_ISSUES_NUM

    # The table (card_kinds.json, from the library's card-kind table) names every kind once.
    assert sorted(_KINDS) == ["", "I", "J", "Y"]
    assert set(_TEXT_FIELDS) == set(_KINDS.values()) == {
        idmod.ResidentCard, idmod.ForeignCardOld, idmod.ResidencePermit, idmod.ForeignCardNew}
    for kind, table in _TEXT_FIELDS.items():
        declared = {f.name for f in fields(kind)}
        numbers = {"sex_code", "issues_num", "photo", "fingerprint", "faces"}
        assert {name for name, _ in table} == declared - numbers, kind.__name__
        assert ("issues_num" in declared) == (kind in _WITH_ISSUES_NUM), kind.__name__
        for _, accessor in table:
            assert accessor in _PROTOTYPES, accessor
