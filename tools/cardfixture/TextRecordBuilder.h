// Builds the 256-byte text record of a card from field values: the inverse of the four text
// record layouts that the card decoders read. Fields are UTF-16 text, written as UTF-16LE,
// padded on the right with spaces and cut to the field's width. Portable: tests of the Windows
// library link it to make cards with particular fields.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace idmod::cardfixture {

constexpr size_t kTextRecordSize = 256;
constexpr size_t kKindByteOffset = 248;

// The card kinds, numbered as the card-kind rule numbers them.
enum class CardKind : int {
  kResident = 0,    // resident identity card
  kForeignOld = 1,  // foreign permanent-resident card, old generation, kind byte 'I'
  kPermit = 2,      // residence permit for Hong Kong, Macao and Taiwan residents, 'J'
  kForeignNew = 3,  // foreign permanent-resident card, new generation, 'Y'
};

// The text record fields, named for the card record fields that the decoders fill from them.
// The sex code, nation code and count fields hold the card's decimal text (u"1", u"01").
enum class TextField {
  kPeopleName,  // name; the English name on the foreign cards (first part on the new one)
  kSexCode,
  kNationCode,  // resident identity card only
  kPeopleBirthday,
  kPeopleAddress,
  kPeopleIDCode,  // identity number or card number
  kDepartment,    // issuing authority; the 4-character authority code on the old foreign card
  kStartDate,
  kEndDate,
  kNationalityCode,  // foreign cards
  kChineseName,      // foreign cards
  kCertVersion,      // old foreign card
  kIssuesNum,        // issue count of a permit, count field of the new foreign card
  kPassCheckID,      // permit
  kOldIDCardNumber,  // new foreign card
  kStandbyEName,     // new foreign card: continuation of the English name
};

struct FieldSlot {
  size_t offset = 0;
  size_t width = 0;  // in bytes, two per character
};

// Where a field lies in the layout of a card kind; false when the kind has no such field.
bool FindFieldSlot(CardKind kind, TextField field, FieldSlot& slot);

// The field's name as it is written above ("PeopleName"), and the reverse lookup.
std::string_view TextFieldName(TextField field);
bool TextFieldFromName(std::string_view name, TextField& field);

class TextRecordBuilder {
 public:
  // A record of the kind with every field blank (spaces) and the kind byte in place. The
  // resident identity card has no kind letter: its unused tail holds spaces like the rest.
  explicit TextRecordBuilder(CardKind kind);

  // Writes the value into the field, padded with spaces and cut to the field's width (a cut never
  // splits a surrogate pair). False, and nothing written, when the kind has no such field.
  bool Set(TextField field, std::u16string_view value);

  // Writes exact bytes at an offset, for records no field value can express (a U+0000 inside a
  // field, a foreign kind byte). False, and nothing written, when they run past the record.
  bool SetRaw(size_t offset, const std::vector<uint8_t>& bytes);

  CardKind Kind() const { return kind_; }
  const std::array<uint8_t, kTextRecordSize>& Bytes() const { return record_; }
  std::vector<uint8_t> Build() const { return {record_.begin(), record_.end()}; }

 private:
  CardKind kind_;
  std::array<uint8_t, kTextRecordSize> record_{};
};

}  // namespace idmod::cardfixture
