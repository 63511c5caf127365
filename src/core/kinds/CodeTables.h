// The code tables: the card's numeric sex and nation codes and the foreign cards' 3-letter
// nationality codes, each to the Chinese text the card record holds. Constant data, there from
// the library's load and never built or changed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace idmod {

struct SexEntry {
  std::u16string PeopleSex;
  int32_t SexCode;  // 0 only for a card sex code of 2, 1 for every other code
};

// The sex table shared by every card kind.
SexEntry SexFromCode(int32_t code);

// The resident identity card's nation name without suffix ("汉" for 1); every code outside the
// table, 0 and negative ones included, gives "其他".
std::u16string NationName(int code);

// The 239 codes of the cards' list and 16 current ISO 3166-1 alpha-3 codes it lacks.
constexpr size_t kCountryTableEntries = 255;

// The country name stored for the nationality code, looked up with ASCII a to z raised to upper
// case and nothing else changed (no trimming); the empty string when there is no entry.
std::u16string CountryName(const std::u16string& code);

size_t CountryTableSize();

}  // namespace idmod
