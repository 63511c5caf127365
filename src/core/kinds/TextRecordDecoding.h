// Decoding a card's 256-byte text record: the kind from its kind byte, then the fields of the card
// record from the kind's layout rows, each field read as fixed-width UTF-16LE and the numeric ones
// by the standard decimal conversion.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/kinds/CardKind.h"
#include "core/kinds/CardRecord.h"

namespace idmod {

// Reports whether the n bytes at p may be read (the shell wraps the platform's read probe).
using ReadProbe = bool (*)(const void* p, size_t n);

// When readable is given and refuses the 256 bytes of the text record, returns false and leaves
// *kind untouched. Otherwise sets *kind to the kind whose letter the kind byte is (compared
// case-sensitively; the byte after it is not looked at), the resident card for any other byte,
// and returns true.
bool DetectCardKind(const uint8_t* textRecord, CardKind* kind, ReadProbe readable = nullptr);

// Fills the fields that the kind's text record carries, each from its row of the kind's layout;
// every other field keeps its value, and a value that is no card kind fills none. Never fails:
// malformed content becomes default texts or empty fields. Works on its own copy of the 256
// bytes, so the record's own TextRecord may be passed.
void DecodeTextRecord(CardRecord& record, const uint8_t* textRecord, CardKind kind);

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

// The decimal conversion that turns the card's numeric fields (sex code, nation code, counts) into
// integers, as the standard wide decimal conversion: leading white space (space, tab, line feed,
// vertical tab, form feed, carriage return) is skipped, an optional sign is taken, then ASCII
// digits up to the first non-digit; no digits give 0. A value beyond the 32-bit range is clamped
// to INT32_MAX or INT32_MIN, as that conversion does with a 32-bit long.
int32_t DecimalToInt32(const std::u16string& text);

}  // namespace idmod
