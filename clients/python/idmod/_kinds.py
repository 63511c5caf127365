"""The fields each card kind carries (card_kinds.json beside this file, generated from the
library's card-kind table): per kind its key, the letter GetCertTypeU delivers, whether it has
an issue count, and each field's name, "U" accessor and the package's attribute for it."""

from __future__ import annotations

import json
from pathlib import Path
from typing import Any, Dict, List

CARD_KINDS: List[Dict[str, Any]] = json.loads(
    Path(__file__).with_name("card_kinds.json").read_text(encoding="utf-8"))["kinds"]

# The package's attribute of each field, by the field's name, for each kind by its key.
ATTRIBUTES: Dict[str, Dict[str, str]] = {
    kind["key"]: {field["name"]: field["attribute"] for field in kind["fields"]}
    for kind in CARD_KINDS
}
