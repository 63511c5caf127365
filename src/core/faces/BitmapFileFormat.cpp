#include "core/faces/BitmapFileFormat.h"

#include <cstddef>

namespace idmod {

namespace {

template <std::size_t N>
void PutLittleEndian(std::array<uint8_t, N>& bytes, std::size_t offset, uint32_t value, int width) {
  for (int i = 0; i < width; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

int BitmapBitDepth(int displayBitsTimesPlanes) {
  if (displayBitsTimesPlanes <= 1) return 1;
  if (displayBitsTimesPlanes <= 4) return 4;
  if (displayBitsTimesPlanes <= 8) return 8;
  return 24;
}

int64_t BitmapRowSize(int bitsPerPixel, int64_t width) {
  return (bitsPerPixel * width + 31) / 32 * 4;
}

int64_t BitmapColourTableSize(int bitsPerPixel) {
  return bitsPerPixel <= 8 ? (int64_t{4} << bitsPerPixel) : 0;
}

BitmapFileLayout MakeBitmapFileLayout(int bitsPerPixel, int64_t width, int64_t height) {
  BitmapFileLayout layout;
  layout.bitsPerPixel = bitsPerPixel;
  layout.colourTableSize = BitmapColourTableSize(bitsPerPixel);
  layout.pixelDataSize = BitmapRowSize(bitsPerPixel, width) * height;
  layout.pixelOffset = kBitmapFileHeaderSize + kBitmapInfoHeaderSize + layout.colourTableSize;
  layout.fileSize = layout.pixelOffset + layout.pixelDataSize;
  return layout;
}

std::array<uint8_t, kBitmapFileHeaderSize> BitmapFileHeaderBytes(const BitmapFileLayout& layout) {
  std::array<uint8_t, kBitmapFileHeaderSize> bytes{};
  bytes[0] = 'B';
  bytes[1] = 'M';
  PutLittleEndian(bytes, 2, static_cast<uint32_t>(layout.fileSize), 4);
  PutLittleEndian(bytes, 10, static_cast<uint32_t>(layout.pixelOffset), 4);
  return bytes;
}

std::array<uint8_t, kBitmapInfoHeaderSize> BitmapInfoHeaderBytes(const BitmapFileLayout& layout,
                                                                 int32_t width, int32_t height) {
  std::array<uint8_t, kBitmapInfoHeaderSize> bytes{};
  PutLittleEndian(bytes, 0, kBitmapInfoHeaderSize, 4);
  PutLittleEndian(bytes, 4, static_cast<uint32_t>(width), 4);
  PutLittleEndian(bytes, 8, static_cast<uint32_t>(height), 4);
  PutLittleEndian(bytes, 12, 1, 2);
  PutLittleEndian(bytes, 14, static_cast<uint32_t>(layout.bitsPerPixel), 2);
  return bytes;
}

std::array<uint8_t, kBitmapInfoHeaderSize> FaceBitmapInfoHeaderBytes(const BitmapFileLayout& layout,
                                                                     int32_t width,
                                                                     int32_t height) {
  std::array<uint8_t, kBitmapInfoHeaderSize> bytes = BitmapInfoHeaderBytes(layout, width, height);
  PutLittleEndian(bytes, 20, static_cast<uint32_t>(layout.pixelDataSize), 4);
  return bytes;
}

}  // namespace idmod
