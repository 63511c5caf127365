#include "TextRecordBuilder.h"

namespace idmod::cardfixture {
namespace {

struct LayoutEntry {
  TextField field;
  FieldSlot slot;
};

constexpr LayoutEntry kResidentLayout[] = {
    {TextField::kPeopleName, {0, 30}},     {TextField::kSexCode, {30, 2}},
    {TextField::kNationCode, {32, 4}},     {TextField::kPeopleBirthday, {36, 16}},
    {TextField::kPeopleAddress, {52, 70}}, {TextField::kPeopleIDCode, {122, 36}},
    {TextField::kDepartment, {158, 30}},   {TextField::kStartDate, {188, 16}},
    {TextField::kEndDate, {204, 16}},
};

constexpr LayoutEntry kForeignOldLayout[] = {
    {TextField::kPeopleName, {0, 120}},    {TextField::kSexCode, {120, 2}},
    {TextField::kPeopleIDCode, {122, 30}}, {TextField::kNationalityCode, {152, 6}},
    {TextField::kChineseName, {158, 30}},  {TextField::kStartDate, {188, 16}},
    {TextField::kEndDate, {204, 16}},      {TextField::kPeopleBirthday, {220, 16}},
    {TextField::kCertVersion, {236, 4}},   {TextField::kDepartment, {240, 8}},
};

constexpr LayoutEntry kPermitLayout[] = {
    {TextField::kPeopleName, {0, 30}},      {TextField::kSexCode, {30, 2}},
    {TextField::kPeopleBirthday, {36, 16}}, {TextField::kPeopleAddress, {52, 70}},
    {TextField::kPeopleIDCode, {122, 36}},  {TextField::kDepartment, {158, 30}},
    {TextField::kStartDate, {188, 16}},     {TextField::kEndDate, {204, 16}},
    {TextField::kPassCheckID, {220, 18}},   {TextField::kIssuesNum, {238, 4}},
};

constexpr LayoutEntry kForeignNewLayout[] = {
    {TextField::kChineseName, {0, 30}},      {TextField::kSexCode, {30, 2}},
    {TextField::kIssuesNum, {32, 4}},        {TextField::kPeopleBirthday, {36, 16}},
    {TextField::kPeopleName, {52, 70}},      {TextField::kPeopleIDCode, {122, 36}},
    {TextField::kStartDate, {188, 16}},      {TextField::kEndDate, {204, 16}},
    {TextField::kStandbyEName, {220, 22}},   {TextField::kNationalityCode, {242, 6}},
    {TextField::kOldIDCardNumber, {250, 6}},
};

struct FieldNameEntry {
  TextField field;
  std::string_view name;
};

constexpr FieldNameEntry kFieldNames[] = {
    {TextField::kPeopleName, "PeopleName"},
    {TextField::kSexCode, "SexCode"},
    {TextField::kNationCode, "NationCode"},
    {TextField::kPeopleBirthday, "PeopleBirthday"},
    {TextField::kPeopleAddress, "PeopleAddress"},
    {TextField::kPeopleIDCode, "PeopleIDCode"},
    {TextField::kDepartment, "Department"},
    {TextField::kStartDate, "StartDate"},
    {TextField::kEndDate, "EndDate"},
    {TextField::kNationalityCode, "NationalityCode"},
    {TextField::kChineseName, "ChineseName"},
    {TextField::kCertVersion, "CertVersion"},
    {TextField::kIssuesNum, "IssuesNum"},
    {TextField::kPassCheckID, "PassCheckID"},
    {TextField::kOldIDCardNumber, "OldIDCardNumber"},
    {TextField::kStandbyEName, "StandbyEName"},
};

template <size_t N>
bool FindIn(const LayoutEntry (&layout)[N], TextField field, FieldSlot& slot) {
  for (const LayoutEntry& entry : layout) {
    if (entry.field == field) {
      slot = entry.slot;
      return true;
    }
  }
  return false;
}

uint8_t KindByte(CardKind kind) {
  switch (kind) {
    case CardKind::kForeignOld:
      return 'I';
    case CardKind::kPermit:
      return 'J';
    case CardKind::kForeignNew:
      return 'Y';
    case CardKind::kResident:
      break;
  }
  return ' ';
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

}  // namespace

bool FindFieldSlot(CardKind kind, TextField field, FieldSlot& slot) {
  switch (kind) {
    case CardKind::kResident:
      return FindIn(kResidentLayout, field, slot);
    case CardKind::kForeignOld:
      return FindIn(kForeignOldLayout, field, slot);
    case CardKind::kPermit:
      return FindIn(kPermitLayout, field, slot);
    case CardKind::kForeignNew:
      return FindIn(kForeignNewLayout, field, slot);
  }
  return false;
}

std::string_view TextFieldName(TextField field) {
  for (const FieldNameEntry& entry : kFieldNames) {
    if (entry.field == field) return entry.name;
  }
  return {};
}

bool TextFieldFromName(std::string_view name, TextField& field) {
  for (const FieldNameEntry& entry : kFieldNames) {
    if (entry.name == name) {
      field = entry.field;
      return true;
    }
  }
  return false;
}

TextRecordBuilder::TextRecordBuilder(CardKind kind) : kind_(kind) {
  for (size_t i = 0; i < record_.size(); i += 2) {
    record_[i] = ' ';
    record_[i + 1] = 0;
  }
  record_[kKindByteOffset] = KindByte(kind);
}

bool TextRecordBuilder::Set(TextField field, std::u16string_view value) {
  FieldSlot slot;
  if (!FindFieldSlot(kind_, field, slot)) return false;
  const size_t capacity = slot.width / 2;
  size_t length = value.size() < capacity ? value.size() : capacity;
  if (length < value.size() && length > 0 && IsHighSurrogate(value[length - 1])) --length;
  for (size_t i = 0; i < capacity; ++i) {
    const char16_t c = i < length ? value[i] : u' ';
    record_[slot.offset + 2 * i] = static_cast<uint8_t>(c & 0xFF);
    record_[slot.offset + 2 * i + 1] = static_cast<uint8_t>(c >> 8);
  }
  return true;
}

bool TextRecordBuilder::SetRaw(size_t offset, const std::vector<uint8_t>& bytes) {
  if (offset > record_.size() || bytes.size() > record_.size() - offset) return false;
  for (size_t i = 0; i < bytes.size(); ++i) record_[offset + i] = bytes[i];
  return true;
}

}  // namespace idmod::cardfixture
