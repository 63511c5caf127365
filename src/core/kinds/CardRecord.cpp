/*
 * Puts a card record's texts, numbers, byte buffers and face images back to their blank values.
 */
#include "core/kinds/CardRecord.h"

#include <cstring>

namespace idmod {

void CardRecord::Reset() {
  // A blank text is one space, so testing for an empty string does not find unfilled fields.
  const std::u16string space = u" ";
  for (std::u16string* field :
       {&PeopleName,   &PeopleSex,   &PeopleNation, &PeopleBirthday,  &PeopleAddress,
        &PeopleIDCode, &Department,  &StartDate,    &EndDate,         &Base64Jpg,
        &Base64Bmp,    &NewAppMsg,   &Base64Front,  &Base64Back,      &NationalityCode,
        &ChineseName,  &CertVersion, &PassCheckID,  &OldIDCardNumber, &StandbyEName}) {
    *field = space;
  }
  Kind = CardKind::kResident;
  SexCode = -1;
  NationCode = 0;
  JpgLength = 0;
  IssuesNum = 0;
  // sizeof clears the full buffer only while these members are arrays, not pointers.
  std::memset(TextRecord, 0, sizeof TextRecord);
  std::memset(WltData, 0, sizeof WltData);
  std::memset(FPData, 0, sizeof FPData);
  std::memset(BMPData, 0, sizeof BMPData);
  std::memset(JpgData, 0, sizeof JpgData);
  FrontFace = FaceImage();
  BackFace = FaceImage();
}

}  // namespace idmod
