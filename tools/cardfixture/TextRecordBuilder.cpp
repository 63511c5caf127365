/*
 * Keeps a record as a fixed byte array that is blanked once and then overwritten in place, with
 * field positions looked up in the card kind's rules. Set and SetRaw share those bytes, so where
 * they overlap the later call wins. A kind without rules yields an all-space record on which every
 * Set fails, while SetRaw still works.
 */
#include "TextRecordBuilder.h"

namespace idmod::cardfixture {
namespace {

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

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

}  // namespace

bool FindFieldSlot(CardKind kind, TextField field, FieldSlot& slot) {
  const CardKindRules* rules = RulesOf(kind);
  if (rules == nullptr) return false;
  for (const TextRecordRow& row : rules->textRecord) {
    if (row.field == field) {
      slot = {row.offset, row.width};
      return true;
    }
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
  // Each space is a UTF-16LE unit, 20 00, hence the step of two.
  for (size_t i = 0; i < record_.size(); i += 2) {
    record_[i] = ' ';
    record_[i + 1] = 0;
  }
  const CardKindRules* rules = RulesOf(kind);
  if (rules != nullptr && rules->letter != '\0') {
    // Must follow the blanking loop, which would otherwise overwrite the letter.
    record_[kKindByteOffset] = static_cast<uint8_t>(rules->letter);
  }
}

bool TextRecordBuilder::Set(TextField field, std::u16string_view value) {
  FieldSlot slot;
  if (!FindFieldSlot(kind_, field, slot)) return false;
  const size_t capacity = slot.width / 2;
  size_t length = value.size() < capacity ? value.size() : capacity;
  // With room for 4 units, three letters and a surrogate pair make 5: the cut falls after the high
  // half, so length drops to 3 and the last unit becomes a space.
  if (length < value.size() && length > 0 && IsHighSurrogate(value[length - 1])) --length;
  // Runs over the whole capacity, so a shorter value leaves nothing of an earlier longer one.
  for (size_t i = 0; i < capacity; ++i) {
    const char16_t c = i < length ? value[i] : u' ';
    record_[slot.offset + 2 * i] = static_cast<uint8_t>(c & 0xFF);
    record_[slot.offset + 2 * i + 1] = static_cast<uint8_t>(c >> 8);
  }
  return true;
}

bool TextRecordBuilder::SetRaw(size_t offset, const std::vector<uint8_t>& bytes) {
  // Checking the offset first keeps the subtraction from wrapping, and subtracting avoids an
  // overflowing sum. Offset 256 passes only with no bytes.
  if (offset > record_.size() || bytes.size() > record_.size() - offset) return false;
  for (size_t i = 0; i < bytes.size(); ++i) record_[offset + i] = bytes[i];
  return true;
}

}  // namespace idmod::cardfixture
