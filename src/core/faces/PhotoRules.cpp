/*
 * Checks a photo's bitmap file, turns its near-white pixels into the key colour and stretches the
 * result onto a face. Bytes of a file pass through UsablePhotoPixels, whose offsets KeyPhoto
 * relies on, while a caller that already has rows starts at KeyPhotoRows. Both give an unpadded
 * copy with the top row first, which LayKeyedPhoto reads. The key colour links the steps: keying
 * writes it and laying skips it.
 */
#include "core/faces/PhotoRules.h"

#include <algorithm>
#include <cstddef>

#include "core/faces/BitmapFileFormat.h"

namespace idmod {

namespace {

constexpr int32_t kLargestPhotoSide = 4096;

// Builds the value lowest byte first, whatever the host's byte order or the address's alignment.
// `width` is at most 4, or the shift would leave the 32 bits.
uint32_t Unsigned(const uint8_t* at, int width) {
  uint32_t value = 0;
  for (int i = 0; i < width; ++i) value |= uint32_t{at[i]} << (8 * i);
  return value;
}

int32_t Signed32(const uint8_t* at) { return static_cast<int32_t>(Unsigned(at, 4)); }

void Key(uint8_t* blueGreenRed) {
  blueGreenRed[0] = kKeyColourBlue;
  blueGreenRed[1] = kKeyColourGreen;
  blueGreenRed[2] = kKeyColourRed;
}

}  // namespace

std::optional<PhotoPixels> UsablePhotoPixels(const uint8_t* bitmapFile, size_t length) {
  constexpr size_t kHeaders = kBitmapFileHeaderSize + kBitmapInfoHeaderSize;
  if (bitmapFile == nullptr || length < kHeaders || bitmapFile[0] != 'B' || bitmapFile[1] != 'M') {
    return std::nullopt;
  }
  const uint8_t* info = bitmapFile + kBitmapFileHeaderSize;
  const int32_t width = Signed32(info + 4);
  const int32_t height = Signed32(info + 8);
  // The limit on both sides also bounds the sizes computed below: 4096 pixels give rows of 12288
  // bytes and 50331648 bytes in all, which fit a 32-bit size_t.
  if (Unsigned(info, 4) != kBitmapInfoHeaderSize || Unsigned(info + 14, 2) != 24 ||
      Unsigned(info + 16, 4) != 0 || width <= 0 || height <= 0 || width > kLargestPhotoSide ||
      height > kLargestPhotoSide) {
    return std::nullopt;
  }
  PhotoPixels pixels;
  pixels.width = width;
  pixels.height = height;
  pixels.rowBytes = static_cast<size_t>(BitmapRowSize(24, width));
  pixels.pixelBytes = pixels.rowBytes * static_cast<size_t>(height);
  pixels.pixelOffset = Unsigned(bitmapFile + 10, 4);
  // The offset is compared with the length first, so the subtraction cannot wrap. For a 102 by 126
  // photo a row takes 306 bytes padded to 308, the pixels take 38808, and with 54 bytes of headers
  // the file needs 38862.
  if (pixels.pixelOffset < kHeaders || pixels.pixelOffset > length ||
      length - pixels.pixelOffset < pixels.pixelBytes) {
    return std::nullopt;
  }
  return pixels;
}

bool MapsToKeyColour(PhotoMapping mapping, uint8_t red, uint8_t green, uint8_t blue) {
  switch (mapping) {
    case PhotoMapping::kByteMapping:
      return red > 250 || green > 250 || blue > 250;
    case PhotoMapping::kPixelMapping:
      return red >= 240 && green >= 240 && blue >= 240;
    case PhotoMapping::kNone:
      break;
  }
  // Reached without a mapping; LayKeyedPhoto asks this way, after keying, to tell clear pixels
  // from drawn ones.
  return red == kKeyColourRed && green == kKeyColourGreen && blue == kKeyColourBlue;
}

void MapNearWhiteByteGroups(uint8_t* bits, size_t size) {
  for (size_t i = 0; i + 3 <= size; i += 3) {
    if (MapsToKeyColour(PhotoMapping::kByteMapping, bits[i + 2], bits[i + 1], bits[i])) {
      Key(bits + i);
    }
  }
}

void MapNearWhitePixelRows(uint8_t* rows, size_t width, size_t height, size_t stride) {
  for (size_t row = 0; row < height; ++row) {
    uint8_t* pixel = rows + row * stride;
    for (size_t x = 0; x < width; ++x, pixel += 3) {
      if (MapsToKeyColour(PhotoMapping::kPixelMapping, pixel[2], pixel[1], pixel[0])) Key(pixel);
    }
  }
}

KeyedPhoto KeyPhotoRows(const uint8_t* topRow, ptrdiff_t stride, int width, int height,
                        PhotoMapping mapping) {
  KeyedPhoto keyed;
  // The empty photo returned here has zero sides, which LayKeyedPhoto takes as nothing to draw.
  if (topRow == nullptr || width <= 0 || height <= 0) return keyed;
  keyed.width = width;
  keyed.height = height;
  const size_t rowBytes = static_cast<size_t>(width) * 3;
  keyed.pixels.resize(rowBytes * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    // The row number is multiplied as a signed value, because a negative stride must walk back
    // through memory.
    const uint8_t* row = topRow + static_cast<ptrdiff_t>(y) * stride;
    std::copy(row, row + rowBytes, keyed.pixels.begin() + static_cast<ptrdiff_t>(y * rowBytes));
  }
  if (mapping == PhotoMapping::kPixelMapping) {
    MapNearWhitePixelRows(keyed.pixels.data(), static_cast<size_t>(width),
                          static_cast<size_t>(height), rowBytes);
  } else if (mapping == PhotoMapping::kByteMapping) {
    // The groups run on over the row ends, so the padding decides which bytes are judged together.
    // At width 102 a row is 306 bytes and groups match pixels; at width 101 it is 303 bytes padded
    // to 304, and the group after the row's last pixel takes the padding byte and the first two
    // bytes of the next row.
    const size_t evenRow = (rowBytes + 1) / 2 * 2;
    std::vector<uint8_t> bits(evenRow * static_cast<size_t>(height), 0);
    for (size_t y = 0; y < static_cast<size_t>(height); ++y) {
      std::copy_n(keyed.pixels.begin() + static_cast<ptrdiff_t>(y * rowBytes), rowBytes,
                  bits.begin() + static_cast<ptrdiff_t>(y * evenRow));
    }
    MapNearWhiteByteGroups(bits.data(), bits.size());
    // Only the pixel bytes go back, so a key colour written over padding is dropped.
    for (size_t y = 0; y < static_cast<size_t>(height); ++y) {
      std::copy_n(bits.begin() + static_cast<ptrdiff_t>(y * evenRow), rowBytes,
                  keyed.pixels.begin() + static_cast<ptrdiff_t>(y * rowBytes));
    }
  }
  return keyed;
}

// `photo` must be what UsablePhotoPixels returned for these same bytes, since nothing is checked
// again here. The last stored row is the top one, hence the start at height - 1 and the negative
// stride.
KeyedPhoto KeyPhoto(const uint8_t* bitmapFile, const PhotoPixels& photo, PhotoMapping mapping) {
  const uint8_t* topRow =
      bitmapFile + photo.pixelOffset + static_cast<size_t>(photo.height - 1) * photo.rowBytes;
  return KeyPhotoRows(topRow, -static_cast<ptrdiff_t>(photo.rowBytes), photo.width, photo.height,
                      mapping);
}

void LayKeyedPhoto(const KeyedPhoto& photo, const PhotoPlacement& placement, uint8_t* faceTopRow,
                   int faceWidth, int faceHeight, ptrdiff_t stride, int bytesPerPixel) {
  if (photo.width <= 0 || photo.height <= 0 || faceTopRow == nullptr) return;
  const PhotoExtent drawn = PhotoDestinationSize(placement.size, photo.width, photo.height);
  for (int dy = 0; dy < drawn.height; ++dy) {
    const int y = placement.y + dy;
    if (y < 0 || y >= faceHeight) continue;
    // Maps the centre of the drawn row to a source row; the -1 sends a centre that falls exactly
    // between two rows to the upper one. Stretching 126 rows to 252, dy 1 gives 377 / 504 = 0, dy
    // 2 gives 629 / 504 = 1 and dy 251 gives 63377 / 504 = 125, the last row.
    const int64_t sourceY =
        ((2 * int64_t{dy} + 1) * photo.height - 1) / (2 * int64_t{drawn.height});
    uint8_t* row = faceTopRow + static_cast<ptrdiff_t>(y) * stride;
    for (int dx = 0; dx < drawn.width; ++dx) {
      const int x = placement.x + dx;
      if (x < 0 || x >= faceWidth) continue;
      const int64_t sourceX =
          ((2 * int64_t{dx} + 1) * photo.width - 1) / (2 * int64_t{drawn.width});
      const uint8_t* source =
          &photo.pixels[static_cast<size_t>((sourceY * photo.width + sourceX) * 3)];
      if (MapsToKeyColour(PhotoMapping::kNone, source[2], source[1], source[0])) continue;
      uint8_t* target = row + static_cast<ptrdiff_t>(x) * bytesPerPixel;
      target[0] = source[0];
      target[1] = source[1];
      target[2] = source[2];
    }
  }
}

}  // namespace idmod
