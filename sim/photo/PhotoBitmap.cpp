#include "PhotoBitmap.h"

#include <cstring>

#include "core/faces/BitmapFileFormat.h"

namespace idmod::photo {

// The headers are the library's own bitmap-file headers, as a face's file carries them.
void WritePhotoBitmap(const uint8_t* rgbTopDown, uint8_t* bitmap) {
  std::memset(bitmap, 0, kPhotoBitmapSize);
  const BitmapFileLayout layout = MakeBitmapFileLayout(24, kPhotoWidth, kPhotoHeight);
  const auto file = BitmapFileHeaderBytes(layout);
  const auto info = FaceBitmapInfoHeaderBytes(layout, kPhotoWidth, kPhotoHeight);
  std::memcpy(bitmap, file.data(), file.size());
  std::memcpy(bitmap + file.size(), info.data(), info.size());
  for (int y = 0; y < kPhotoHeight; ++y) {
    const uint8_t* src = rgbTopDown + static_cast<size_t>(y) * kPhotoWidth * 3;
    uint8_t* dst = bitmap + kBitmapHeadersSize + (kPhotoHeight - 1 - y) * kPhotoRowSize;
    for (int x = 0; x < kPhotoWidth; ++x) {
      dst[3 * x] = src[3 * x + 2];
      dst[3 * x + 1] = src[3 * x + 1];
      dst[3 * x + 2] = src[3 * x];
    }
  }
}

}  // namespace idmod::photo
