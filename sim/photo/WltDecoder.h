// Decoding of a card's compressed photo block into the photo bitmap.
#pragma once

#include <cstdint>

#include "WltStatus.h"

namespace idmod::photo {

// Decodes the 1024-byte block into the 38862-byte bitmap file image. The bitmap is written only
// when the result is kOk; any other result leaves it as it was.
WltStatus DecodeWltPhoto(const uint8_t* block, uint8_t* bitmap) noexcept;

}  // namespace idmod::photo
