#pragma once

#include <string>

#include "core/kinds/CardKind.h"
#include "core/kinds/CardRecord.h"

namespace idmod {

// Writes the decoded text of the card as "wz.txt": one field per line in the
// ANSI code page, each line ended by CR LF. A file that cannot be opened
// for overwriting is deleted and stays absent.
void WriteTextExport(const CardRecord& record, CardKind kind, const std::wstring& path);

}  // namespace idmod
