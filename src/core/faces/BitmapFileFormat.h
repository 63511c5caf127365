// The arithmetic and header bytes of the bitmap files that the faces are saved as: uncompressed,
// bottom row first, rows padded to 4 bytes, at the display's colour depth.
#pragma once

#include <array>
#include <cstdint>

namespace idmod {

constexpr int kBitmapFileHeaderSize = 14;
constexpr int kBitmapInfoHeaderSize = 40;

// Bits per pixel of the encoding from the display's bits per pixel times its planes.
int BitmapBitDepth(int displayBitsTimesPlanes);

// Bytes of one pixel row, padded to a multiple of 4.
int64_t BitmapRowSize(int bitsPerPixel, int64_t width);

// Depths of 8 bits and fewer index a colour table, which sits between the headers and the
// pixels; without room for it the table would overwrite the first pixel rows.
int64_t BitmapColourTableSize(int bitsPerPixel);

struct BitmapFileLayout {
  int bitsPerPixel;
  int64_t colourTableSize;  // P
  int64_t pixelDataSize;    // S
  int64_t pixelOffset;      // 54 + P
  int64_t fileSize;         // 54 + P + S
};

BitmapFileLayout MakeBitmapFileLayout(int bitsPerPixel, int64_t width, int64_t height);

std::array<uint8_t, kBitmapFileHeaderSize> BitmapFileHeaderBytes(const BitmapFileLayout& layout);

// Image size 0 (valid for uncompressed pixels), no resolution, no colour counts.
std::array<uint8_t, kBitmapInfoHeaderSize> BitmapInfoHeaderBytes(const BitmapFileLayout& layout,
                                                                 int32_t width, int32_t height);

// The info header as a drawn face's file carries it: the same, with the image size of its pixels,
// which GDI fills in when it copies them out.
std::array<uint8_t, kBitmapInfoHeaderSize> FaceBitmapInfoHeaderBytes(const BitmapFileLayout& layout,
                                                                     int32_t width, int32_t height);

}  // namespace idmod
