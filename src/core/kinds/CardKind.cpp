/*
 * Matches the text record's kind byte against the letters of the card-kind table.
 */
#include "core/kinds/CardKind.h"

#include "core/kinds/CardKindTable.h"
#include "core/kinds/CardRecord.h"

namespace idmod {

bool DetectCardKind(const uint8_t* textRecord, CardKind* kind, ReadProbe readable) {
  if (readable != nullptr && !readable(textRecord, kTextRecordSize)) return false;
  *kind = CardKind::kResident;
  for (const CardKindRules& rules : kCardKindTable) {
    // The '\0' row is skipped; a byte matching no letter keeps the resident default.
    if (rules.letter != '\0' && textRecord[kKindByteOffset] == static_cast<uint8_t>(rules.letter)) {
      *kind = rules.kind;
    }
  }
  return true;
}

}  // namespace idmod
