#include "core/kinds/TextRecordDecoding.h"

#include <utility>

#include "core/kinds/CardKindTable.h"
#include "core/kinds/CodeTables.h"
#include "core/kinds/FieldExtraction.h"
#include "core/kinds/NumberConversion.h"

namespace idmod {
namespace {

std::u16string CardRecord::*TextMember(TextField field) {
  switch (field) {
    case TextField::kPeopleName:
      return &CardRecord::PeopleName;
    case TextField::kPeopleBirthday:
      return &CardRecord::PeopleBirthday;
    case TextField::kPeopleAddress:
      return &CardRecord::PeopleAddress;
    case TextField::kPeopleIDCode:
      return &CardRecord::PeopleIDCode;
    case TextField::kDepartment:
      return &CardRecord::Department;
    case TextField::kStartDate:
      return &CardRecord::StartDate;
    case TextField::kEndDate:
      return &CardRecord::EndDate;
    case TextField::kChineseName:
      return &CardRecord::ChineseName;
    case TextField::kCertVersion:
      return &CardRecord::CertVersion;
    case TextField::kPassCheckID:
      return &CardRecord::PassCheckID;
    case TextField::kOldIDCardNumber:
      return &CardRecord::OldIDCardNumber;
    case TextField::kStandbyEName:
      return &CardRecord::StandbyEName;
    case TextField::kSexCode:
    case TextField::kNationCode:
    case TextField::kNationalityCode:
    case TextField::kIssuesNum:
      break;
  }
  return nullptr;
}

void AssignField(CardRecord& record, TextField field, std::u16string text) {
  switch (field) {
    case TextField::kSexCode: {
      SexEntry sex = SexFromCode(DecimalToInt32(text));
      record.SexCode = sex.SexCode;
      record.PeopleSex = std::move(sex.PeopleSex);
      return;
    }
    case TextField::kNationCode:
      record.NationCode = DecimalToInt32(text);
      record.PeopleNation = NationName(record.NationCode);
      return;
    case TextField::kIssuesNum:
      record.IssuesNum = DecimalToInt32(text);
      return;
    case TextField::kNationalityCode:
      // The code is kept as the card holds it, letter case and spaces included; only the lookup
      // of the country name ignores the case.
      record.PeopleNation = CountryName(text);
      record.NationalityCode = std::move(text);
      return;
    default:
      record.*TextMember(field) = std::move(text);
      return;
  }
}

}  // namespace

void DecodeTextRecord(CardRecord& record, const uint8_t* textRecord, CardKind kind) {
  const CardKindRules* rules = RulesOf(kind);
  if (rules == nullptr) return;
  const TextRecordBytes bytes = CopyTextRecord(textRecord);
  for (const TextRecordRow& row : rules->textRecord) {
    std::u16string text = ExtractField(bytes, row.offset, row.width);
    AssignField(record, row.field, row.trimmed ? TrimTrailingSpaces(std::move(text)) : text);
  }
}

}  // namespace idmod
