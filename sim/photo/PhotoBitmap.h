// The photo bitmap: the complete image of a 24-bit bitmap file of the card photo, as the reader
// library hands it on (14-byte file header, 40-byte information header, bottom-up rows).
#pragma once

#include <cstddef>
#include <cstdint>

namespace idmod::photo {

constexpr int kPhotoWidth = 102;
constexpr int kPhotoHeight = 126;
constexpr size_t kBitmapHeadersSize = 54;
constexpr size_t kPhotoRowSize = 308;  // 102 blue-green-red triples padded to a multiple of 4
constexpr size_t kPhotoBitmapSize = kBitmapHeadersSize + kPhotoRowSize * kPhotoHeight;  // 38862

// Writes the 38862 bytes of the bitmap file of a 102 x 126 picture given as top-down rows of
// red-green-blue triples.
void WritePhotoBitmap(const uint8_t* rgbTopDown, uint8_t* bitmap);

}  // namespace idmod::photo
