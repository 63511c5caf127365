"""idmod.check_card on the cases the JavaScript client's tests share (clients/card-check-cases.json),
and on the sample cards as the package reads them."""

from __future__ import annotations

import dataclasses
import datetime
import json
import shutil
import subprocess
from typing import Any, Dict, List, Mapping

import pytest

import idmod
from conftest import ROOT, SAMPLES, SimulatedReader, sample_values

SHARED = json.loads((ROOT / "clients" / "card-check-cases.json").read_text(encoding="utf-8"))


def day(text: str) -> datetime.date:
    return datetime.date.fromisoformat(text)


def card_of(entry: Mapping[str, Any]) -> Dict[str, Any]:
    base = SHARED["cards"][entry["card"]]
    return {"kind": entry.get("kind", base["kind"]), "fields": {**base["fields"], **entry.get("fields", {})}}


def today_of(entry: Mapping[str, Any]) -> datetime.date:
    return day(entry.get("today", SHARED["today"]))


def test_every_shared_case_gives_its_findings_in_order() -> None:
    failures = []
    for entry in SHARED["cases"]:
        got = [f.code for f in idmod.check_card(card_of(entry), today_of(entry))]
        if got != entry["codes"]:
            failures.append(f"{entry['name']}: got {got}, want {entry['codes']}")
    assert failures == []


def test_findings_carry_the_shared_words() -> None:
    for entry in SHARED["words"]:
        got = [dataclasses.asdict(f) for f in idmod.check_card(card_of(entry), today_of(entry))]
        assert got == entry["findings"], entry
    codes = {code for entry in SHARED["cases"] for code in entry["codes"]}
    assert codes == set(idmod.FINDING_CODES)


@pytest.mark.parametrize("digits, want", SHARED["checkCharacters"])
def test_the_check_character_follows_iso_7064_mod_11_2(digits: str, want: str) -> None:
    assert idmod.check_character(digits) == want


def test_the_shared_base_cards_are_the_sample_cards() -> None:
    names = {"PeopleName": "EnglishName"}
    sex = {"1": "男", "2": "女"}
    for card in (path.stem for path in SAMPLES.glob("*.card")):
        values = sample_values(card)
        fields = SHARED["cards"][card]["fields"]
        for name, value in fields.items():
            if name == "PeopleSex":
                assert value == sex[values["SexCode"]], card
            elif name == "PeopleName" and values["kind"] == "foreign-new":
                assert values["EnglishName"].startswith(value), card
            else:
                assert value == values.get(name, values.get(names.get(name, ""))), (card, name)


# The same day as the shared cases: the findings of each sample card as read must be those of
# its shared base card.
@pytest.mark.parametrize("card", sorted(SHARED["cards"]))
def test_a_card_read_from_the_reader_is_checked_like_its_fields(
        reader_sim: SimulatedReader, card: str) -> None:
    reader_sim.put(card)
    read = idmod.read(mode=idmod.READ_MODE_NO_FILES)
    today = day(SHARED["today"])
    want = idmod.check_card(SHARED["cards"][card], today)
    assert idmod.check_card(read, today) == want
    if card == "foreign-old":
        assert [f.code for f in want] == ["Expired"]


def test_today_defaults_to_today_and_a_datetime_counts_as_its_day() -> None:
    card: Dict[str, Any] = card_of({"card": "resident", "fields": {"EndDate": "20261209"}})
    assert [f.code for f in idmod.check_card(card, datetime.datetime(2026, 12, 9, 23, 59))] == \
        ["ExpiresSoon"]
    assert [f.code for f in idmod.check_card(card, datetime.datetime(2026, 12, 10, 0, 1))] == \
        ["Expired"]
    assert [f.code for f in idmod.check_card(card)] == ["Expired"]


def test_a_card_without_fields_gives_a_finding_not_an_exception() -> None:
    findings: List[idmod.Finding] = idmod.check_card({"kind": "resident"}, day("2026-01-01"))
    assert [f.code for f in findings] == ["BadNumber"]
    assert idmod.check_card({}, day("2026-01-01")) == []


# The JavaScript client's checkCard on the same cases, through Node.
_NODE_SCRIPT = """
const { checkCard } = await import(process.argv[1]);
const shared = JSON.parse(require('node:fs').readFileSync(process.argv[2], 'utf8'));
const out = [...shared.cases, ...shared.words].map((entry) => {
  const base = shared.cards[entry.card];
  const card = { kind: entry.kind ?? base.kind, fields: { ...base.fields, ...entry.fields } };
  return checkCard(card, entry.today ?? shared.today);
});
process.stdout.write(JSON.stringify(out));
"""


def test_both_clients_say_the_same_words_for_every_case() -> None:
    node = shutil.which("node")
    assert node is not None, "node is installed by scripts/setup"
    checks_js = (ROOT / "clients" / "js" / "checks.js").as_uri()
    done = subprocess.run([node, "--input-type=commonjs", "-e", f"(async () => {{{_NODE_SCRIPT}}})()",
                           checks_js, str(ROOT / "clients" / "card-check-cases.json")],
                          capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    from_js = json.loads(done.stdout)
    entries = SHARED["cases"] + SHARED["words"]
    assert len(from_js) == len(entries)
    for entry, js in zip(entries, from_js):
        python = [dataclasses.asdict(f) for f in idmod.check_card(card_of(entry), today_of(entry))]
        assert python == js, entry
