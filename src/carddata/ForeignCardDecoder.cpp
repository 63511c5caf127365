/*
 * Fills a card record from the text records of two foreign card layouts, which differ in order,
 * widths and trimming. Each decoder copies the raw bytes, then reads fields at fixed byte offsets,
 * two bytes to a character, and passes sex and nationality through shared helpers that set two
 * members each. Fields a layout lacks are not cleared, so a record used again needs a Reset first,
 * or an earlier card's IssuesNum would survive an old-layout decode.
 */
#include "carddata/ForeignCardDecoder.h"

#include "carddata/CountryTable.h"
#include "carddata/FieldExtraction.h"
#include "carddata/NumberConversion.h"
#include "carddata/SexTable.h"

namespace idmod {
namespace {

// The code is kept as the card holds it, letter case and spaces included; only the lookup of the
// country name ignores the case.
void AssignNationality(CardRecord& record, const TextRecordBytes& bytes, size_t byteOffset) {
  // Six bytes are the three letters of the code. It must be stored before the next line, which
  // looks the name up from the record.
  record.NationalityCode = ExtractField(bytes, byteOffset, 6);
  record.PeopleNation = CountryName(record.NationalityCode);
}

}  // namespace

void DecodeForeignOldCard(CardRecord& record, const uint8_t* textRecord) {
  EnsureCountryTable();
  const TextRecordBytes bytes = CopyTextRecord(textRecord);
  record.PeopleName = ExtractTrimmed(bytes, 0, 120);
  AssignSex(record, DecimalToInt32(ExtractField(bytes, 120, 2)));
  record.PeopleIDCode = ExtractTrimmed(bytes, 122, 30);
  AssignNationality(record, bytes, 152);
  record.ChineseName = ExtractTrimmed(bytes, 158, 30);
  record.StartDate = ExtractTrimmed(bytes, 188, 16);
  record.EndDate = ExtractTrimmed(bytes, 204, 16);
  record.PeopleBirthday = ExtractTrimmed(bytes, 220, 16);
  record.CertVersion = ExtractField(bytes, 236, 4);
  record.Department = ExtractField(bytes, 240, 8);
}

void DecodeForeignNewCard(CardRecord& record, const uint8_t* textRecord) {
  EnsureCountryTable();
  const TextRecordBytes bytes = CopyTextRecord(textRecord);
  record.ChineseName = ExtractTrimmed(bytes, 0, 30);
  AssignSex(record, DecimalToInt32(ExtractTrimmed(bytes, 30, 2)));
  record.IssuesNum = DecimalToInt32(ExtractTrimmed(bytes, 32, 4));
  record.PeopleBirthday = ExtractTrimmed(bytes, 36, 16);
  // The 35 characters are left untrimmed because a space at the end may be the gap between two
  // words that continue in StandbyEName.
  record.PeopleName = ExtractField(bytes, 52, 70);
  record.PeopleIDCode = ExtractTrimmed(bytes, 122, 36);
  // The 30 bytes at 158 carry nothing this card kind shows.
  record.StartDate = ExtractTrimmed(bytes, 188, 16);
  record.EndDate = ExtractTrimmed(bytes, 204, 16);
  record.StandbyEName = ExtractTrimmed(bytes, 220, 22);
  AssignNationality(record, bytes, 242);
  // This field ends at 256, the last byte of the record.
  record.OldIDCardNumber = ExtractTrimmed(bytes, 250, 6);
}

}  // namespace idmod
