// Builds the 256-byte text record of a card from field values: the inverse of the text-record
// layouts of the card-kind table, the very rows that the decoder reads. Fields are UTF-16 text,
// written as UTF-16LE, padded on the right with spaces and cut to the field's width. Portable:
// tests of the Windows library link it to make cards with particular fields.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/kinds/CardKindTable.h"
#include "core/kinds/CardRecord.h"

namespace idmod::cardfixture {

constexpr size_t kTextRecordSize = static_cast<size_t>(idmod::kTextRecordSize);

// The kinds and fields of the card-kind table, whose layout rows the builder writes.
using idmod::CardKind;
using idmod::TextField;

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
