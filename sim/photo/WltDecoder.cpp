#include "WltDecoder.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "JpegHeaders.h"
#include "JpegScanCheck.h"
#include "PhotoBitmap.h"
#include "WltHeader.h"

#include "core/faces/StbJpeg.h"

namespace idmod::photo {
namespace {

struct StbImageFree {
  void operator()(unsigned char* pixels) const { stbi_image_free(pixels); }
};

WltStatus Decode(const uint8_t* block, uint8_t* bitmap) {
  WltHeader header;
  const WltStatus headerStatus = ReadWltHeader(block, kWltBlockSize, header);
  if (headerStatus != WltStatus::kOk) return headerStatus;
  const uint8_t* scan = block + kWltHeaderSize;
  if (!IsCompleteScan(scan, header.payloadSize, header.quality, header.width, header.height)) {
    return WltStatus::kBadScan;
  }
  const std::vector<uint8_t> jpeg =
      AssembleJpeg(header.quality, header.width, header.height, scan, header.payloadSize);
  int width = 0;
  int height = 0;
  int components = 0;
  std::unique_ptr<unsigned char, StbImageFree> rgb(stbi_load_from_memory(
      jpeg.data(), static_cast<int>(jpeg.size()), &width, &height, &components, 3));
  if (!rgb || width != kPhotoWidth || height != kPhotoHeight) return WltStatus::kDecodeFailed;
  std::vector<uint8_t> result(kPhotoBitmapSize);
  WritePhotoBitmap(rgb.get(), result.data());
  std::memcpy(bitmap, result.data(), result.size());
  return WltStatus::kOk;
}

}  // namespace

WltStatus DecodeWltPhoto(const uint8_t* block, uint8_t* bitmap) noexcept {
  if (block == nullptr || bitmap == nullptr) return WltStatus::kNoBuffer;
  try {
    return Decode(block, bitmap);
  } catch (const std::bad_alloc&) {
    return WltStatus::kDecodeFailed;
  }
}

}  // namespace idmod::photo
