/*
 * Classifies a text record by a single letter and falls back to the resident card, so an
 * unfamiliar byte is not an error.
 */
#include "carddata/CardKind.h"

#include "carddata/CardRecord.h"

namespace idmod {

bool DetectCardKind(const uint8_t* textRecord, int* kind, ReadProbe readable) {
  // The probe must pass before the byte is read.
  if (readable != nullptr && !readable(textRecord, kTextRecordSize)) return false;
  switch (textRecord[kKindByteOffset]) {
    case 'I':
      *kind = kForeignOldCard;
      break;
    case 'J':
      *kind = kResidencePermit;
      break;
    case 'Y':
      *kind = kForeignNewCard;
      break;
    default:
      *kind = kResidentCard;
      break;
  }
  return true;
}

}  // namespace idmod
