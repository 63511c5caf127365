// Decoding a card's text record into the fields of the card record, by its kind's layout.
#pragma once

#include <cstdint>

#include "core/kinds/CardKind.h"
#include "core/kinds/CardRecord.h"

namespace idmod {

// Fills the fields that the kind's text record carries, each from its row of the kind's layout;
// every other field keeps its value, and a value that is no card kind fills none. Never fails:
// malformed content becomes default texts or empty fields. Works on its own copy of the 256
// bytes, so the record's own TextRecord may be passed.
void DecodeTextRecord(CardRecord& record, const uint8_t* textRecord, CardKind kind);

}  // namespace idmod
