// The lines of the text export file, one card record field per line, per card kind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/kinds/CardKind.h"
#include "core/kinds/CardRecord.h"

namespace idmod {

// The lines of the card kind's table (8 for a resident card, 10 old foreign card, 9 residence
// permit, 11 new foreign card), fields exactly as they stand in the record; none for a value that
// is no card kind.
// The shell converts each line to the ANSI code page and ends it with CR LF.
std::vector<std::u16string> TextExportLines(const CardRecord& record, CardKind kind);

// Characters 1 to 4 of the birthday, "-", characters 5 and 6, "-", the last two characters; a
// shorter text gives what exists of each piece ("" gives "--").
std::u16string BirthLine(const std::u16string& birthday);

// StartDate "-" EndDate.
std::u16string ValidityLine(const CardRecord& record);

// IssuesNum in decimal as "%d" writes it.
std::u16string CountLine(int32_t count);

}  // namespace idmod
