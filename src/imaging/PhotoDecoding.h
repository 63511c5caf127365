#pragma once

#include <cstdint>

#include "reader/ModuleBinding.h"

namespace idmod {

// Turns the card's 1024-byte compressed photo into the 38862-byte photo
// bitmap through the photo decoder library's GetBmp, and leaves a copy as
// "zp.bmp" in the temp work folder. 1 on success, -1 without a decoder or
// when it reports failure.
int DecodePhoto(const ModuleEntryPoints& entry, const uint8_t* compressed, uint8_t* bitmap);

}  // namespace idmod
