/*
 * Reads a resident card's fields from fixed places in a copy of its text record, where the first
 * 220 bytes are used and each width is twice the number of characters.
 */
#include "carddata/ResidentCardDecoder.h"

#include "carddata/FieldExtraction.h"
#include "carddata/NationTable.h"
#include "carddata/NumberConversion.h"
#include "carddata/SexTable.h"

namespace idmod {

void DecodeResidentCard(CardRecord& record, const uint8_t* textRecord) {
  const TextRecordBytes bytes = CopyTextRecord(textRecord);
  record.PeopleName = ExtractTrimmed(bytes, 0, 30);
  AssignSex(record, DecimalToInt32(ExtractTrimmed(bytes, 30, 2)));
  record.NationCode = DecimalToInt32(ExtractTrimmed(bytes, 32, 4));
  // Uses the number converted just above, so the order matters: "01" becomes 1 and then 汉.
  record.PeopleNation = NationName(record.NationCode);
  record.PeopleBirthday = ExtractTrimmed(bytes, 36, 16);
  record.PeopleAddress = ExtractTrimmed(bytes, 52, 70);
  record.PeopleIDCode = ExtractTrimmed(bytes, 122, 36);
  record.Department = ExtractTrimmed(bytes, 158, 30);
  record.StartDate = ExtractTrimmed(bytes, 188, 16);
  record.EndDate = ExtractTrimmed(bytes, 204, 16);
}

}  // namespace idmod
