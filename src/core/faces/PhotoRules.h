// The portable decisions about the holder's photo: whether the decoded bytes are a photo the
// faces can show, and which of its pixels become the key colour before it is laid on a face.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/kinds/FaceLayout.h"

namespace idmod {

// Where the pixels of a usable photo lie in the bytes of its bitmap file.
struct PhotoPixels {
  int32_t width;
  int32_t height;      // positive: rows bottom-up, as the decoder writes them
  size_t rowBytes;     // 3 bytes a pixel, padded to a multiple of 4
  size_t pixelOffset;  // from the start of the file
  size_t pixelBytes;   // rowBytes * height, all within the file's length
};

// The photo's pixels, or nothing for bytes that are not an uncompressed 24-bit bitmap file with
// a 40-byte info header, a width and height from 1 to 4096, and every pixel row within `length`.
// The card record's 38862 bytes stay all zero when no photo was decoded, and are then refused.
std::optional<PhotoPixels> UsablePhotoPixels(const uint8_t* bitmapFile, size_t length);

// Whether the mapping turns the pixel into the key colour, so that the template shows through it.
// The byte mapping takes a pixel with any of its bytes above 250; the pixel mapping one whose red,
// green and blue are all at least 240; without a mapping only the key colour itself is clear.
bool MapsToKeyColour(PhotoMapping mapping, uint8_t red, uint8_t green, uint8_t blue);

// The byte mapping over bits as the platform hands them out: consecutive 3-byte groups from the
// start, whatever the row padding (for the 102-pixel-wide photo every group is one pixel); bytes
// after the last whole group stay.
void MapNearWhiteByteGroups(uint8_t* bits, size_t size);

// The pixel mapping over 24-bit rows of blue, green and red, `stride` bytes apart; the padding at
// each row's end stays.
void MapNearWhitePixelRows(uint8_t* rows, size_t width, size_t height, size_t stride);

// The photo as it is laid on a face: top row first, blue, green and red for each pixel, rows
// unpadded, with the layout's near-white mapping done as the Win32 overlay always did it (the
// byte mapping over the rows as GetBitmapBits hands them out: top row first, each padded to an
// even length).
struct KeyedPhoto {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
};
// From rows of 3-byte pixels (blue, green, red) that start at the top row, `stride` bytes apart:
// negative for rows kept bottom-up, as bitmap files and DIB sections keep them.
KeyedPhoto KeyPhotoRows(const uint8_t* topRow, ptrdiff_t stride, int width, int height,
                        PhotoMapping mapping);
KeyedPhoto KeyPhoto(const uint8_t* bitmapFile, const PhotoPixels& photo, PhotoMapping mapping);

// Lays the photo at `placement` onto face rows (from the top row, `stride` bytes apart as above;
// blue, green, red and, for 4 bytes a pixel, one more byte left alone), stretched to its drawn
// size by the pixel nearest each face pixel's centre, as GDI stretches; its key-colour pixels let
// the face show through, and nothing is drawn outside the face.
void LayKeyedPhoto(const KeyedPhoto& photo, const PhotoPlacement& placement, uint8_t* faceTopRow,
                   int faceWidth, int faceHeight, ptrdiff_t stride, int bytesPerPixel);

}  // namespace idmod
