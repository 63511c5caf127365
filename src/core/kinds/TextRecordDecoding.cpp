#include "core/kinds/TextRecordDecoding.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "core/kinds/CardKindTable.h"
#include "core/kinds/CodeTables.h"

namespace idmod {

bool DetectCardKind(const uint8_t* textRecord, CardKind* kind, ReadProbe readable) {
  if (readable != nullptr && !readable(textRecord, kTextRecordSize)) return false;
  *kind = CardKind::kResident;
  for (const CardKindRules& rules : kCardKindTable) {
    if (rules.letter != '\0' && textRecord[kKindByteOffset] == static_cast<uint8_t>(rules.letter)) {
      *kind = rules.kind;
    }
  }
  return true;
}

TextRecordBytes CopyTextRecord(const uint8_t* textRecord) {
  TextRecordBytes copy;
  std::memcpy(copy.data(), textRecord, copy.size());
  return copy;
}

std::u16string ExtractField(const TextRecordBytes& record, size_t byteOffset, size_t byteWidth) {
  std::u16string text;
  if (byteOffset >= record.size()) return text;
  const size_t end = byteOffset + std::min(byteWidth, record.size() - byteOffset);
  for (size_t at = byteOffset; at + 2 <= end; at += 2) {
    const char16_t unit = static_cast<char16_t>(record[at] | (record[at + 1] << 8));
    if (unit == u'\0') break;
    text.push_back(unit);
  }
  return text;
}

std::u16string TrimTrailingSpaces(std::u16string text) {
  const size_t last = text.find_last_not_of(u' ');
  text.erase(last == std::u16string::npos ? 0 : last + 1);
  return text;
}

namespace {

bool IsConversionSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

}  // namespace

int32_t DecimalToInt32(const std::u16string& text) {
  size_t at = 0;
  while (at < text.size() && IsConversionSpace(text[at])) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == u'+' || text[at] == u'-')) {
    negative = text[at] == u'-';
    ++at;
  }
  // Accumulated as a magnitude that stops growing once it passes the range, so that a long run of
  // digits cannot overflow.
  const int64_t limit = negative ? -static_cast<int64_t>(std::numeric_limits<int32_t>::min())
                                 : std::numeric_limits<int32_t>::max();
  int64_t magnitude = 0;
  for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at) {
    magnitude = magnitude * 10 + (text[at] - u'0');
    if (magnitude > limit) magnitude = limit;
  }
  return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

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
