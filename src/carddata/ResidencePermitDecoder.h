// Decoding the text record of a residence permit for Hong Kong, Macao and Taiwan residents
// (kind byte 'J').
#pragma once

#include <cstdint>

#include "carddata/CardRecord.h"

namespace idmod {

// The resident card's layout without its nation code, then pass number and issue count; every
// field read is trimmed and every other field keeps its value. Works on its own copy.
void DecodeResidencePermit(CardRecord& record, const uint8_t* textRecord);

}  // namespace idmod
