// The photo decoder library as the reader library loads it: one entry point, GetBmp.
#include <cstdint>

#include "WltDecoder.h"

#if defined(_WIN32)
#define WLT_EXPORT extern "C" int __stdcall
#else
#define WLT_EXPORT extern "C" __attribute__((visibility("default"))) int
#endif

// Decodes the card's 1024-byte compressed photo into the 38862-byte bitmap file image. Returns 0
// on success; a non-zero result leaves the bitmap buffer untouched.
WLT_EXPORT GetBmp(const char* compressedPhoto, char* bitmap) {
  return static_cast<int>(idmod::photo::DecodeWltPhoto(
      reinterpret_cast<const uint8_t*>(compressedPhoto), reinterpret_cast<uint8_t*>(bitmap)));
}
