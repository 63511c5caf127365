// Reading the fixed-width UTF-16LE fields of a card's 256-byte text record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/kinds/CardRecord.h"

namespace idmod {

// A decoder's own copy of the text record, so that it never reads through the caller's pointer
// while it writes the record's fields.
using TextRecordBytes = std::array<uint8_t, kTextRecordSize>;

TextRecordBytes CopyTextRecord(const uint8_t* textRecord);

// The field's characters up to the first U+0000, at most byteWidth / 2 of them. Characters are
// read low byte first; whatever part of the field would lie past the record's end is absent.
std::u16string ExtractField(const TextRecordBytes& record, size_t byteOffset, size_t byteWidth);

// Removes the run of U+0020 at the end; leading spaces, U+3000 and tabs are kept, as the card
// pads only with plain spaces.
std::u16string TrimTrailingSpaces(std::u16string text);

}  // namespace idmod
