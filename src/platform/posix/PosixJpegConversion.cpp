#include <cstring>
#include <vector>

#include "core/imaging/Base64.h"
#include "core/imaging/JpegConversion.h"
#include "platform/posix/PosixJpegEncoder.h"

namespace idmod {

bool BitmapToJpeg(const uint8_t* bitmap, int32_t bitmapLength, uint8_t* output, int32_t& size,
                  int32_t quality) {
  if (bitmap == nullptr || bitmapLength <= 0 || output == nullptr || size <= 0) return false;
  std::vector<uint8_t> jpeg;
  // Bytes that are no bitmap file give a JPEG of length 0, as on Windows.
  EncodeJpegFromBitmapFile(bitmap, static_cast<size_t>(bitmapLength), quality, jpeg);
  const auto length = static_cast<int32_t>(jpeg.size());
  if (size < length) {
    size = length;
    return false;
  }
  if (length > 0) std::memcpy(output, jpeg.data(), jpeg.size());
  size = length;
  return true;
}

char* PhotoToJpegBase64(CardRecord& record) {
  int32_t length = kJpgDataSize;
  const bool converted = BitmapToJpeg(record.BMPData, kBMPDataSize, record.JpgData, length, 100);
  if (converted) record.JpgLength = length;
  if (!converted || length <= 0) return nullptr;
  return Base64Alloc(record.JpgData, static_cast<size_t>(length));
}

}  // namespace idmod
