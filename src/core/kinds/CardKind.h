// The card kinds, and the card-kind rule: the kind byte of the text record picks the kind.
#pragma once

#include <cstddef>
#include <cstdint>

namespace idmod {

// Numbered as the hosts know them; the kind letters are in the card-kind table.
enum class CardKind : int {
  kResident = 0,    // resident identity card
  kForeignOld = 1,  // foreign permanent-resident card, old generation
  kPermit = 2,      // residence permit for Hong Kong, Macao and Taiwan residents
  kForeignNew = 3,  // foreign permanent-resident card, new generation
};

constexpr size_t kKindByteOffset = 248;

// Reports whether the n bytes at p may be read (the shell wraps the platform's read probe).
using ReadProbe = bool (*)(const void* p, size_t n);

// When readable is given and refuses the 256 bytes of the text record, returns false and leaves
// *kind untouched. Otherwise sets *kind to the kind whose letter the kind byte is (compared
// case-sensitively; the byte after it is not looked at), the resident card for any other byte,
// and returns true.
bool DetectCardKind(const uint8_t* textRecord, CardKind* kind, ReadProbe readable = nullptr);

}  // namespace idmod
