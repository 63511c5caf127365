/*
 * Fills the caller's buffer, which must hold kPhotoBitmapSize bytes, with little-endian headers
 * and then the picture, its rows reversed and its red and blue swapped.
 */
#include "PhotoBitmap.h"

#include <cstring>

namespace idmod::photo {
namespace {

void PutU16(uint8_t* p, uint32_t value) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
}

void PutU32(uint8_t* p, uint32_t value) {
  PutU16(p, value & 0xFFFF);
  PutU16(p + 2, value >> 16);
}

}  // namespace

void WritePhotoBitmap(const uint8_t* rgbTopDown, uint8_t* bitmap) {
  // The header fields not set below stay zero, as do the 2 padding bytes after the 306 pixel bytes
  // of each row.
  std::memset(bitmap, 0, kPhotoBitmapSize);
  bitmap[0] = 'B';
  bitmap[1] = 'M';
  PutU32(bitmap + 2, kPhotoBitmapSize);
  PutU32(bitmap + 10, kBitmapHeadersSize);
  uint8_t* info = bitmap + 14;
  PutU32(info, 40);
  PutU32(info + 4, kPhotoWidth);
  PutU32(info + 8, kPhotoHeight);  // positive height: rows run bottom-up
  PutU16(info + 12, 1);
  PutU16(info + 14, 24);
  PutU32(info + 20, static_cast<uint32_t>(kPhotoRowSize * kPhotoHeight));
  for (int y = 0; y < kPhotoHeight; ++y) {
    const uint8_t* src = rgbTopDown + static_cast<size_t>(y) * kPhotoWidth * 3;
    // Row 0 lands in the last place, row 125 right behind the headers.
    uint8_t* dst = bitmap + kBitmapHeadersSize + (kPhotoHeight - 1 - y) * kPhotoRowSize;
    for (int x = 0; x < kPhotoWidth; ++x) {
      dst[3 * x] = src[3 * x + 2];
      dst[3 * x + 1] = src[3 * x + 1];
      dst[3 * x + 2] = src[3 * x];
    }
  }
}

}  // namespace idmod::photo
