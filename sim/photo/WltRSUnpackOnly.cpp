// A photo decoder library of the older kind that offers only unpack and no GetBmp, for tests of
// the reader library's fallback: it binds unpack but never calls it, so every photo then fails.
#include <cstdint>

#include "WltDecoder.h"

#if defined(_WIN32)
#define WLT_EXPORT extern "C" int __stdcall
#else
#define WLT_EXPORT extern "C" __attribute__((visibility("default"))) int
#endif

// Same decoding as GetBmp; the third argument is accepted and ignored.
WLT_EXPORT unpack(const char* compressedPhoto, char* bitmap, int /*reserved*/) {
  return static_cast<int>(idmod::photo::DecodeWltPhoto(
      reinterpret_cast<const uint8_t*>(compressedPhoto), reinterpret_cast<uint8_t*>(bitmap)));
}
