// Decoding the text records of both generations of the foreign permanent-resident card.
#pragma once

#include <cstdint>

#include "carddata/CardRecord.h"

namespace idmod {

// Old generation, kind byte 'I'. The sex code, nationality code, card version and authority code
// are taken untrimmed. Works on its own copy of the 256 bytes.
void DecodeForeignOldCard(CardRecord& record, const uint8_t* textRecord);

// New generation, kind byte 'Y'. PeopleName keeps the trailing spaces of its 35 characters: the
// full English name is PeopleName followed directly by StandbyEName.
void DecodeForeignNewCard(CardRecord& record, const uint8_t* textRecord);

}  // namespace idmod
