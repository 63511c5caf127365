"""Checks a front desk makes on a read card: its period of validity, and its identity or card
number against the rules of its kind (ISO 7064 MOD 11-2 check digit, the birth date and sex it
carries, what its leading digits say). Each finding has a stable code and words in Chinese and
English, the same as the JavaScript client's checkCard gives.

    import datetime, idmod

    for finding in idmod.check_card(card, datetime.date.today()):
        print(finding.code, finding.zh)
"""

from __future__ import annotations

import dataclasses
import datetime
import re
from typing import Any, Callable, Dict, List, Mapping, Optional, Union

from ._kinds import ATTRIBUTES
from .cards import Card

__all__ = ["EXPIRES_SOON_DAYS", "FINDING_CODES", "Finding", "WITHOUT_END", "check_card",
           "check_character"]

FINDING_CODES = ("Expired", "ExpiresSoon", "NotYetValid", "BadCheckDigit", "BirthDateMismatch",
                 "SexMismatch", "BadNumber")
"""The codes of the findings, stable for programs."""

EXPIRES_SOON_DAYS = 30
"""How many days before its last day of validity a card is said to expire soon."""

WITHOUT_END = "长期"
"""The end date of a card valid without end."""


@dataclasses.dataclass(frozen=True)
class Finding:
    """One thing the desk should know about the card.

    Attributes:
        code: one of FINDING_CODES.
        zh: the finding in Chinese, for the clerk.
        en: the finding in English.
    """

    code: str
    zh: str
    en: str


# Provinces, autonomous regions and municipalities (the first two digits of an administrative
# division code).
_PROVINCES = frozenset(
    "11 12 13 14 15 21 22 23 31 32 33 34 35 36 37 41 42 43 44 45 46 50 51 52 53 54 61 62 63 64 "
    "65 71".split())

# A residence permit's number begins with the code of the holder's home region; the pass number
# says which: H for Hong Kong, M for Macao, eight digits for Taiwan.
_PERMIT_REGIONS = (
    ("810000", re.compile(r"H"), "香港", "Hong Kong"),
    ("820000", re.compile(r"M"), "澳门", "Macao"),
    ("830000", re.compile(r"[0-9]{8}\Z"), "台湾", "Taiwan"),
)

# ISO 3166-1: three-letter code and numeric code. The new foreign card's number carries its
# holder's nationality as the numeric code.
_COUNTRY_NUMBERS: Dict[str, str] = {
    entry[:3]: entry[3:] for entry in (
    "ABW533 AFG004 AGO024 AIA660 ALA248 ALB008 AND020 ARE784 ARG032 ARM051 ASM016 ATA010 ATF260 "
    "ATG028 AUS036 AUT040 AZE031 BDI108 BEL056 BEN204 BES535 BFA854 BGD050 BGR100 BHR048 BHS044 "
    "BIH070 BLM652 BLR112 BLZ084 BMU060 BOL068 BRA076 BRB052 BRN096 BTN064 BVT074 BWA072 CAF140 "
    "CAN124 CCK166 CHE756 CHL152 CHN156 CIV384 CMR120 COD180 COG178 COK184 COL170 COM174 CPV132 "
    "CRI188 CUB192 CUW531 CXR162 CYM136 CYP196 CZE203 DEU276 DJI262 DMA212 DNK208 DOM214 DZA012 "
    "ECU218 EGY818 ERI232 ESH732 ESP724 EST233 ETH231 FIN246 FJI242 FLK238 FRA250 FRO234 FSM583 "
    "GAB266 GBR826 GEO268 GGY831 GHA288 GIB292 GIN324 GLP312 GMB270 GNB624 GNQ226 GRC300 GRD308 "
    "GRL304 GTM320 GUF254 GUM316 GUY328 HKG344 HMD334 HND340 HRV191 HTI332 HUN348 IDN360 IMN833 "
    "IND356 IOT086 IRL372 IRN364 IRQ368 ISL352 ISR376 ITA380 JAM388 JEY832 JOR400 JPN392 KAZ398 "
    "KEN404 KGZ417 KHM116 KIR296 KNA659 KOR410 KWT414 LAO418 LBN422 LBR430 LBY434 LCA662 LIE438 "
    "LKA144 LSO426 LTU440 LUX442 LVA428 MAC446 MAF663 MAR504 MCO492 MDA498 MDG450 MDV462 MEX484 "
    "MHL584 MKD807 MLI466 MLT470 MMR104 MNE499 MNG496 MNP580 MOZ508 MRT478 MSR500 MTQ474 MUS480 "
    "MWI454 MYS458 MYT175 NAM516 NCL540 NER562 NFK574 NGA566 NIC558 NIU570 NLD528 NOR578 NPL524 "
    "NRU520 NZL554 OMN512 PAK586 PAN591 PCN612 PER604 PHL608 PLW585 PNG598 POL616 PRI630 PRK408 "
    "PRT620 PRY600 PSE275 PYF258 QAT634 REU638 ROU642 RUS643 RWA646 SAU682 SDN729 SEN686 SGP702 "
    "SGS239 SHN654 SJM744 SLB090 SLE694 SLV222 SMR674 SOM706 SPM666 SRB688 SSD728 STP678 SUR740 "
    "SVK703 SVN705 SWE752 SWZ748 SXM534 SYC690 SYR760 TCA796 TCD148 TGO768 THA764 TJK762 TKL772 "
    "TKM795 TLS626 TON776 TTO780 TUN788 TUR792 TUV798 TWN158 TZA834 UGA800 UKR804 UMI581 URY858 "
    "USA840 UZB860 VAT336 VCT670 VEN862 VGB092 VIR850 VNM704 VUT548 WLF876 WSM882 YEM887 ZAF710 "
    "ZMB894 ZWE716 "
    ).split()
}

_WEIGHTS = (7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2)
_CHECK_CHARACTERS = "10X98765432"

_MONTHS_EN = ("January", "February", "March", "April", "May", "June", "July", "August",
              "September", "October", "November", "December")

_ID_NUMBER = ("公民身份号码", "identity number")
_CARD_NUMBER = ("证件号码", "card number")


def check_character(digits17: str) -> str:
    """The ISO 7064 MOD 11-2 check character ("0" to "9" or "X") of the first 17 digits."""
    total = sum(int(digit) * weight for digit, weight in zip(digits17[:17], _WEIGHTS))
    return _CHECK_CHARACTERS[total % 11]


def _day(text: object) -> Optional[datetime.date]:
    """The calendar day of "YYYYMMDD"; None when it is no date."""
    match = re.fullmatch(r"([0-9]{4})([0-9]{2})([0-9]{2})", str(text).strip())
    if not match:
        return None
    try:
        return datetime.date(int(match.group(1)), int(match.group(2)), int(match.group(3)))
    except ValueError:
        return None


def _date_words(day: datetime.date) -> "tuple[str, str]":
    return (f"{day.year}年{day.month}月{day.day}日",
            f"{day.day} {_MONTHS_EN[day.month - 1]} {day.year}")


def _validity_findings(fields: Mapping[str, Any], today: datetime.date) -> List[Finding]:
    found = []
    start = _day(fields.get("StartDate", ""))
    end_text = str(fields.get("EndDate", "")).strip()
    end = None if end_text == WITHOUT_END else _day(end_text)
    if start is not None and start > today:
        zh, en = _date_words(start)
        found.append(Finding("NotYetValid", f"证件尚未生效：有效期自{zh}起。",
                             f"The card is not valid yet: it is valid from {en}."))
    if end is not None and end < today:
        zh, en = _date_words(end)
        found.append(Finding("Expired", f"证件已过期：有效期至{zh}。",
                             f"The card has expired: it was valid until {en}."))
    elif end is not None and (end - today).days <= EXPIRES_SOON_DAYS:
        zh, en = _date_words(end)
        days = (end - today).days
        if days == 0:
            found.append(Finding("ExpiresSoon", f"证件今天（{zh}）到期。",
                                 f"The card expires today, {en}."))
        else:
            plural = "" if days == 1 else "s"
            found.append(Finding("ExpiresSoon", f"证件将在{days}天后到期：有效期至{zh}。",
                                 f"The card expires in {days} day{plural}: it is valid until {en}."))
    return found


def _bad_number(zh: str, en: str) -> Finding:
    return Finding("BadNumber", zh, en)


def _eighteen_findings(number: str, fields: Mapping[str, Any],
                       label: "tuple[str, str]") -> List[Finding]:
    """What the birth date, sex and check character of an 18-character number say against the
    card's own fields."""
    zh, en = label
    found = []
    expected = check_character(number)
    if number[17] != expected:
        found.append(Finding("BadCheckDigit", f"{zh}的校验码不对：{number}末位应为{expected}。",
                             f"The {en}'s check digit is wrong: {number} should end in {expected}."))
    found.extend(_birth_findings(number[6:14], fields, label))
    sex = str(fields.get("PeopleSex", "")).strip()
    odd = int(number[16]) % 2 == 1
    if (sex == "男" and not odd) or (sex == "女" and odd):
        said = "男" if odd else "女"
        found.append(Finding(
            "SexMismatch", f"{zh}第17位表示{said}性，与证件上的性别（{sex}）不符。",
            f"The {en} says {'male' if odd else 'female'} (its 17th digit) but the card says "
            f"{'male' if sex == '男' else 'female'}."))
    return found


def _birth_findings(carried: str, fields: Mapping[str, Any],
                    label: "tuple[str, str]") -> List[Finding]:
    """The birth date the number carries (YYYYMMDD, or YYMMDD on the old foreign card) against
    the card's birth date field."""
    zh, en = label
    if len(carried) == 8:
        is_date = _day(carried) is not None
    else:
        is_date = _day("19" + carried) is not None or _day("20" + carried) is not None
    if not is_date:
        return [_bad_number(f"{zh}中的出生日期（{carried}）不是有效日期。",
                            f"The {en} carries a birth date ({carried}) that is no date.")]
    birth = str(fields.get("PeopleBirthday", "")).strip()
    if _day(birth) is None or birth.endswith(carried):
        return []
    return [Finding("BirthDateMismatch",
                    f"{zh}中的出生日期（{carried}）与证件上的出生日期（{birth}）不符。",
                    f"The {en} carries the birth date {carried}, the card says {birth}.")]


def _not_eighteen(number: str) -> Finding:
    return _bad_number(
        f"公民身份号码应为17位数字加一位校验码（数字或X），此卡为“{number}”。",
        f"An identity number is 17 digits and a check digit (a digit or X); this card has "
        f"\"{number}\".")


def _resident_findings(number: str, fields: Mapping[str, Any]) -> List[Finding]:
    if not re.fullmatch(r"[0-9]{17}[0-9X]", number):
        return [_not_eighteen(number)]
    if number[:2] not in _PROVINCES:
        return [_bad_number(f"公民身份号码的前两位（{number[:2]}）不是省级行政区划代码。",
                            f"The identity number's first two digits ({number[:2]}) name no "
                            f"province.")]
    return _eighteen_findings(number, fields, _ID_NUMBER)


def _permit_findings(number: str, fields: Mapping[str, Any]) -> List[Finding]:
    if not re.fullmatch(r"[0-9]{17}[0-9X]", number):
        return [_not_eighteen(number)]
    region = next((r for r in _PERMIT_REGIONS if number.startswith(r[0])), None)
    if region is None:
        return [_bad_number(
            f"居住证的公民身份号码应以810000（香港）、820000（澳门）或830000（台湾）开头，"
            f"此卡为{number[:6]}。",
            f"A residence permit's identity number begins with 810000 (Hong Kong), 820000 "
            f"(Macao) or 830000 (Taiwan); this card's begins with {number[:6]}.")]
    found = []
    pass_number = str(fields.get("PassCheckID", "")).strip()
    pass_region = next((r for r in _PERMIT_REGIONS if r[1].match(pass_number)), None)
    if pass_region is not None and pass_region is not region:
        found.append(_bad_number(
            f"公民身份号码（{region[0]}，{region[2]}）与通行证号码（{pass_number}，"
            f"{pass_region[2]}）不符。",
            f"The identity number ({region[0]}, {region[3]}) and the pass number "
            f"({pass_number}, {pass_region[3]}) name different regions."))
    return found + _eighteen_findings(number, fields, _ID_NUMBER)


def _foreign_new_findings(number: str, fields: Mapping[str, Any]) -> List[Finding]:
    if not re.fullmatch(r"9[0-9]{16}[0-9X]", number):
        return [_bad_number(
            f"新版外国人永久居留身份证号码应为9开头的17位数字加一位校验码，此卡为“{number}”。",
            f"A new foreign permanent-resident card's number is 17 digits beginning with 9 and "
            f"a check digit; this card has \"{number}\".")]
    found = []
    if number[1:3] not in _PROVINCES:
        found.append(_bad_number(
            f"证件号码第2、3位（{number[1:3]}）不是省级行政区划代码。",
            f"The card number's second and third digits ({number[1:3]}) name no province."))
    nationality = str(fields.get("NationalityCode", "")).strip().upper()
    numeric = _COUNTRY_NUMBERS.get(nationality)
    if numeric is not None and number[3:6] != numeric:
        found.append(_bad_number(
            f"证件号码第4至6位（{number[3:6]}）与国籍{nationality}（{numeric}）不符。",
            f"The card number's 4th to 6th digits ({number[3:6]}) do not match the nationality "
            f"{nationality} ({numeric})."))
    return found + _eighteen_findings(number, fields, _CARD_NUMBER)


def _foreign_old_findings(number: str, fields: Mapping[str, Any]) -> List[Finding]:
    if not re.fullmatch(r"[A-Z]{3}[0-9]{12}", number):
        return [_bad_number(
            f"旧版外国人永久居留证号码应为3个字母的国籍代码加12位数字，此卡为“{number}”。",
            f"An old foreign permanent-resident card's number is a three-letter nationality "
            f"code and 12 digits; this card has \"{number}\".")]
    found = []
    nationality = str(fields.get("NationalityCode", "")).strip().upper()
    if re.fullmatch(r"[A-Z]{3}", nationality) and number[:3] != nationality:
        found.append(_bad_number(
            f"证件号码的国籍代码（{number[:3]}）与证件上的国籍代码（{nationality}）不符。",
            f"The card number's nationality code ({number[:3]}) is not the card's nationality "
            f"code ({nationality})."))
    return found + _birth_findings(number[7:13], fields, _CARD_NUMBER)


_NUMBER_RULES: Dict[str, Callable[[str, Mapping[str, Any]], List[Finding]]] = {
    "resident": _resident_findings,
    "permit": _permit_findings,
    "foreign-new": _foreign_new_findings,
    "foreign-old": _foreign_old_findings,
}

def _kind_and_fields(card: Union[Card, Mapping[str, Any]]) -> "tuple[str, Mapping[str, Any]]":
    if isinstance(card, Card):
        # The checks read the service's field names; a dataclass has the package's attributes.
        return card.kind, {name: getattr(card, attribute) for name, attribute
                           in ATTRIBUTES.get(card.kind, {}).items() if hasattr(card, attribute)}
    fields = card.get("fields")
    return str(card.get("kind", "")), fields if isinstance(fields, Mapping) else {}


def check_card(card: Union[Card, Mapping[str, Any]],
               today: Optional[datetime.date] = None) -> List[Finding]:
    """The checks a desk makes on a read card: its validity on ``today`` (default: today) and
    its number against its own fields. An empty list: nothing to warn of.

    ``card`` is what ``Reader.read()`` returns, or the reader service's answer as parsed JSON
    (``{"kind": ..., "fields": {...}}``).
    """
    if today is None:
        today = datetime.date.today()
    if isinstance(today, datetime.datetime):
        today = today.date()
    kind, fields = _kind_and_fields(card)
    found = _validity_findings(fields, today)
    rule = _NUMBER_RULES.get(kind)
    if rule is not None:
        found.extend(rule(str(fields.get("PeopleIDCode", "")).strip(), fields))
    return found
