#include "WltDecoder.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "JpegHeaders.h"
#include "JpegScanCheck.h"
#include "PhotoBitmap.h"
#include "WltHeader.h"

// Baseline JPEG only, no file access, and the plain (non-SIMD) inverse transform so that the
// native build and WltRS.dll give the same pixels.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_NO_SIMD
#define STBI_NO_FAILURE_STRINGS
// stb keeps its flags in thread-local variables; in a DLL each one takes a TLS slot that no
// unload gives back.
#define STBI_NO_THREAD_LOCALS
#include <stb_image.h>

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
