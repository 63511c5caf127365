#include "WltDecoder.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "JpegHeaders.h"
#include "JpegScanCheck.h"
#include "PhotoBitmap.h"
#include "WltHeader.h"
#include "core/faces/JpegDecoding.h"

namespace idmod::photo {
namespace {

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
  const idmod::DecodedJpeg decoded = idmod::DecodeJpegRgb(jpeg.data(), jpeg.size());
  if (!decoded.rgb || decoded.width != kPhotoWidth || decoded.height != kPhotoHeight) {
    return WltStatus::kDecodeFailed;
  }
  std::vector<uint8_t> result(kPhotoBitmapSize);
  WritePhotoBitmap(decoded.rgb.get(), result.data());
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
