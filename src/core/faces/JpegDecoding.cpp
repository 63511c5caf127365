#include "core/faces/JpegDecoding.h"

// Baseline JPEG from memory only, with the plain (non-SIMD) inverse transform, so that every build
// (native, the DLLs, each architecture) gets the same pixels.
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

namespace idmod {

void DecodedPixelsFree::operator()(unsigned char* pixels) const { stbi_image_free(pixels); }

DecodedJpeg DecodeJpegRgb(const uint8_t* jpeg, size_t length) {
  DecodedJpeg decoded;
  if (jpeg == nullptr || length == 0 || length > 0x7FFFFFFF) return decoded;
  int components = 0;
  decoded.rgb.reset(stbi_load_from_memory(jpeg, static_cast<int>(length), &decoded.width,
                                          &decoded.height, &components, 3));
  if (!decoded.rgb) decoded.width = decoded.height = 0;
  return decoded;
}

}  // namespace idmod
