// Decoding the text record of a resident identity card (card kind 0).
#pragma once

#include <cstdint>

#include "carddata/CardRecord.h"

namespace idmod {

// Fills name, sex, nation, birth date, address, identity number, issuing authority and validity;
// every other field keeps its value. Works on its own copy of the 256 bytes.
void DecodeResidentCard(CardRecord& record, const uint8_t* textRecord);

}  // namespace idmod
