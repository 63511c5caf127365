/*
 * Reads a permit's fields from fixed places in a copy of its text record and converts the sex code
 * and issue count to numbers. PeopleNation and NationCode are not touched, so they show an earlier
 * card's values unless the record was reset.
 */
#include "carddata/ResidencePermitDecoder.h"

#include "carddata/FieldExtraction.h"
#include "carddata/NumberConversion.h"
#include "carddata/SexTable.h"

namespace idmod {

void DecodeResidencePermit(CardRecord& record, const uint8_t* textRecord) {
  const TextRecordBytes bytes = CopyTextRecord(textRecord);
  record.PeopleName = ExtractTrimmed(bytes, 0, 30);
  AssignSex(record, DecimalToInt32(ExtractTrimmed(bytes, 30, 2)));
  // The 4 bytes at 32 are the resident card's nation code; a permit carries no nation.
  record.PeopleBirthday = ExtractTrimmed(bytes, 36, 16);
  record.PeopleAddress = ExtractTrimmed(bytes, 52, 70);
  record.PeopleIDCode = ExtractTrimmed(bytes, 122, 36);
  record.Department = ExtractTrimmed(bytes, 158, 30);
  record.StartDate = ExtractTrimmed(bytes, 188, 16);
  record.EndDate = ExtractTrimmed(bytes, 204, 16);
  record.PassCheckID = ExtractTrimmed(bytes, 220, 18);
  // Two digits, so "03" gives 3 and a blank field gives 0.
  record.IssuesNum = DecimalToInt32(ExtractTrimmed(bytes, 238, 4));
}

}  // namespace idmod
