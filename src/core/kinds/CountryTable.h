// The table from the 3-letter nationality code of a foreign permanent-resident card to the Chinese
// country name: constant data, there from the library's load and never built or changed.
#pragma once

#include <cstddef>
#include <string>

namespace idmod {

// The 239 codes of the cards' list and 16 current ISO 3166-1 alpha-3 codes it lacks.
constexpr size_t kCountryTableEntries = 255;

// The name stored for the code, looked up with ASCII a to z raised to upper case and nothing
// else changed (no trimming); the empty string when there is no entry.
std::u16string CountryName(const std::u16string& code);

size_t CountryTableSize();

}  // namespace idmod
