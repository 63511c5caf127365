#!/usr/bin/env python3
"""The copies of the hosts' field tables that ship in the tree, against the ones the build emits
from the library's card-kind table (tools/cardkinds).

usage: copies.py check|write EMITTED_DIR
  check  fails, naming each copy that differs, while a change of the table is not carried to them
  write  writes every copy again from the emitted files (scripts/card-kinds)
"""

from __future__ import annotations

import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]

WEB_HEAD = (
    "// The fields each card kind carries, as the library's card-kind table gives them\n"
    "// (tools/cardkinds); do not edit: scripts/card-kinds writes it again.\n"
    "export const CARD_KINDS = ")
WEB_TAIL = ";\n"

# Each copy: its path, the emitted file it is made from, and how.
COPIES = [
    ("clients/python/idmod/card_kinds.json", "card-kinds.json", lambda text: text),
    ("service/core/card-kinds.json", "card-kinds.json", lambda text: text),
    ("examples/web/card-kinds.js", "card-kinds.json",
     lambda text: WEB_HEAD + text.rstrip("\n") + WEB_TAIL),
    ("examples/common/CardKindFields.h", "CardKindFields.h", lambda text: text),
]


def main() -> int:
    if len(sys.argv) != 3 or sys.argv[1] not in ("check", "write"):
        print(__doc__, file=sys.stderr)
        return 2
    emitted = Path(sys.argv[2])
    stale = []
    for path, source, make in COPIES:
        wanted = make((emitted / source).read_text(encoding="utf-8"))
        copy = ROOT / path
        if sys.argv[1] == "write":
            copy.write_text(wanted, encoding="utf-8", newline="\n")
        elif not copy.exists() or copy.read_text(encoding="utf-8") != wanted:
            stale.append(path)
    for path in stale:
        print(f"{path} differs from the card-kind table; run scripts/card-kinds", file=sys.stderr)
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main())
