"""What a read returns: one dataclass per card kind, with the photo, fingerprint and faces."""

from __future__ import annotations

from dataclasses import dataclass, field
from typing import ClassVar, Optional


@dataclass(frozen=True)
class Photo:
    """The holder's photo.

    Attributes:
        jpeg: the photo as a JPEG file (GetJpgData); None when it did not decode.
        bitmap: the photo as a 102 x 126 bitmap file of 38862 bytes (GetBMPData); None when it
            did not decode.
        compressed: the photo as the chip holds it, 1024 bytes (GetWltData).
    """

    jpeg: Optional[bytes] = field(repr=False)
    bitmap: Optional[bytes] = field(repr=False)
    compressed: bytes = field(repr=False)


@dataclass(frozen=True)
class Face:
    """One face of the card as a mode-1 read drew it: its bitmap file and its JPEG file."""

    bitmap: bytes = field(repr=False)
    jpeg: bytes = field(repr=False)


@dataclass(frozen=True)
class Faces:
    """Both faces of the card (Idmod_GetFaceImage); only a read in mode 1 draws them."""

    front: Face
    back: Face


@dataclass(frozen=True)
class Card:
    """What every card kind has. Text fields are str exactly as the library's "U" accessors
    deliver them; a field the card leaves empty is the empty string. Dates are YYYYMMDD as on
    the card (an end date may be "长期", without end).

    Attributes common to every kind (each subclass lists them again with its own fields):
        name, sex, sex_code, birth_date, id_number, valid_from, valid_to, photo, fingerprint,
        faces.
    """

    kind: ClassVar[str] = ""

    name: str
    sex: str
    sex_code: int
    birth_date: str
    id_number: str
    valid_from: str
    valid_to: str
    photo: Photo = field(repr=False)
    fingerprint: Optional[bytes] = field(repr=False)
    faces: Optional[Faces] = field(repr=False)


@dataclass(frozen=True)
class ResidentCard(Card):
    """Resident identity card.

    Attributes:
        name: the holder's name.
        sex: the sex in Chinese ("男", "女").
        sex_code: 0 for female, 1 otherwise (GetSexCode).
        nation: the nation in Chinese ("汉").
        nation_code: the nation's number in decimal ("1").
        birth_date: YYYYMMDD.
        address: the address on the card.
        id_number: the 18-character identity number.
        issuing_authority: the issuing public-security office.
        valid_from, valid_to: the validity, YYYYMMDD (valid_to may be "长期").
        appended_address: the address the chip holds beside the card's (empty when none).
        photo, fingerprint, faces: see Photo; the fingerprint block (1024 bytes), None when the
            card holds none; Faces after a mode-1 read, else None.
    """

    kind: ClassVar[str] = "resident"

    name: str
    sex: str
    sex_code: int
    nation: str
    nation_code: str
    birth_date: str
    address: str
    id_number: str
    issuing_authority: str
    valid_from: str
    valid_to: str
    appended_address: str
    photo: Photo = field(repr=False)
    fingerprint: Optional[bytes] = field(repr=False)
    faces: Optional[Faces] = field(repr=False)


@dataclass(frozen=True)
class ForeignCardOld(Card):
    """Foreign permanent-resident card, old generation.

    Attributes:
        name: the English name.
        chinese_name: the Chinese name (empty when the card has none).
        sex, sex_code: as on the resident card.
        nationality: the country's name in Chinese.
        nationality_code: the country's three-letter code ("CAN").
        birth_date: YYYYMMDD.
        id_number: the card number.
        authority_code: the issuing authority's 4-character code.
        valid_from, valid_to: the validity, YYYYMMDD.
        card_version: the card version ("01").
        photo, fingerprint, faces: as on the resident card.
    """

    kind: ClassVar[str] = "foreign-old"

    name: str
    chinese_name: str
    sex: str
    sex_code: int
    nationality: str
    nationality_code: str
    birth_date: str
    id_number: str
    authority_code: str
    valid_from: str
    valid_to: str
    card_version: str
    photo: Photo = field(repr=False)
    fingerprint: Optional[bytes] = field(repr=False)
    faces: Optional[Faces] = field(repr=False)


@dataclass(frozen=True)
class ResidencePermit(Card):
    """Residence permit for Hong Kong, Macao and Taiwan residents.

    Attributes:
        name, sex, sex_code, birth_date, address, id_number, issuing_authority, valid_from,
            valid_to: as on the resident card.
        pass_number: the number of the holder's travel pass ("H60213875").
        issues_num: how many times the permit has been issued.
        photo, fingerprint, faces: as on the resident card.
    """

    kind: ClassVar[str] = "permit"

    name: str
    sex: str
    sex_code: int
    birth_date: str
    address: str
    id_number: str
    issuing_authority: str
    valid_from: str
    valid_to: str
    pass_number: str
    issues_num: int
    photo: Photo = field(repr=False)
    fingerprint: Optional[bytes] = field(repr=False)
    faces: Optional[Faces] = field(repr=False)


@dataclass(frozen=True)
class ForeignCardNew(Card):
    """Foreign permanent-resident card, new generation.

    Attributes:
        name: the English name as far as its field holds it.
        name_continuation: the rest of a long English name (empty when it fits).
        chinese_name, sex, sex_code, nationality, nationality_code, birth_date, id_number,
            valid_from, valid_to: as on the old foreign card.
        old_card_number: the field that links the card to its holder's old-generation card.
        issues_num: how many times the card has been issued.
        photo, fingerprint, faces: as on the resident card.
    """

    kind: ClassVar[str] = "foreign-new"

    name: str
    name_continuation: str
    chinese_name: str
    sex: str
    sex_code: int
    nationality: str
    nationality_code: str
    birth_date: str
    id_number: str
    valid_from: str
    valid_to: str
    old_card_number: str
    issues_num: int
    photo: Photo = field(repr=False)
    fingerprint: Optional[bytes] = field(repr=False)
    faces: Optional[Faces] = field(repr=False)

    @property
    def full_name(self) -> str:
        """The whole English name: the name field followed by its continuation."""
        return self.name + self.name_continuation
