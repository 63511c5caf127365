// The faces for print of the current card, on each platform: drawn from the record of its
// mode-1 read and encoded as the host asks.
#pragma once

#include <cstdint>
#include <vector>

#include "core/kinds/CardKind.h"
#include "core/kinds/CardRecord.h"

namespace idmod {

// The front or back of the card in `record` (read as `kind`) at true card size at `dpi`, as the
// bytes of a bitmap file or of a JPEG file; empty when it could not be drawn or encoded.
// `library` is the platform's handle of the library, whose resources hold the templates on
// Windows.
std::vector<uint8_t> MakePrintFaceImage(void* library, const CardRecord& record, CardKind kind,
                                        bool front, bool jpeg, int dpi);

}  // namespace idmod
