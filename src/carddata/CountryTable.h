// The process-wide table from the 3-letter nationality code of a foreign permanent-resident card
// to the Chinese country name.
#pragma once

#include <cstddef>
#include <string>

namespace idmod {

// The 239 codes of the cards' list and 16 current ISO 3166-1 alpha-3 codes it lacks.
constexpr size_t kCountryTableEntries = 255;

// Fills the table with all its entries when it holds none. The foreign-card decoders call it
// before their first lookup, so the table is built once per process.
void EnsureCountryTable();

// The name stored for the code, looked up with ASCII a to z raised to upper case and nothing
// else changed (no trimming); the empty string when there is no entry or the table is not built.
std::u16string CountryName(const std::u16string& code);

size_t CountryTableSize();

// How many times the table has been filled in this process.
int CountryTableBuilds();

// Empties the table and gives its memory back; for the explicit unload of the library.
void ReleaseCountryTable();

}  // namespace idmod
