// The card kinds, and where the text record holds the kind byte that picks the kind
// (DetectCardKind in TextRecordDecoding.h).
#pragma once

#include <cstddef>

namespace idmod {

// Numbered as the hosts know them; the kind letters are in the card-kind table.
enum class CardKind : int {
  kResident = 0,    // resident identity card
  kForeignOld = 1,  // foreign permanent-resident card, old generation
  kPermit = 2,      // residence permit for Hong Kong, Macao and Taiwan residents
  kForeignNew = 3,  // foreign permanent-resident card, new generation
};

constexpr size_t kKindByteOffset = 248;

}  // namespace idmod
