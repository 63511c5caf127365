// A drawn face as the complete bytes of a bitmap file, at the display's colour depth.
#pragma once

#include <windows.h>

#include <cstdint>

namespace idmod {

// Bits per pixel of the encoding, from the display's bits per pixel and planes.
int DisplayBitDepth();

// Writes the encoded bitmap image of `bitmap` into `buffer`, whose capacity `size` holds on entry;
// sets `size` to the image length and returns 1. Returns 0 and leaves `size` alone when the
// image does not fit the capacity or the buffer is not writable.
int EncodeBitmapImage(HBITMAP bitmap, uint8_t* buffer, int32_t& size);

}  // namespace idmod
