#pragma once

#include <cstdint>

#include "core/kinds/CardRecord.h"

namespace idmod {

// Converts the bytes of a bitmap file into a JPEG file with GDI+. `size`
// holds the output capacity on entry and the JPEG's length on return; when
// the capacity is too small the result is false and `size` is the length
// that would be needed.
bool BitmapToJpeg(const uint8_t* bitmap, int32_t bitmapLength, uint8_t* output, int32_t& size,
                  int32_t quality);

// Fills JpgData and JpgLength from BMPData and returns the Base64 text of the
// JPEG (release with std::free), or null when no JPEG bytes came out.
char* PhotoToJpegBase64(CardRecord& record);

}  // namespace idmod
