// libFuzzer target: any bytes as a card's compressed photo block. The decoder must never read
// or write astray, and must either produce a well-formed bitmap or leave the output untouched.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "PhotoBitmap.h"
#include "WltDecoder.h"
#include "WltHeader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace idmod::photo;
  // The reader always hands over exactly 1024 bytes, zero-padded.
  std::vector<uint8_t> block(kWltBlockSize, 0);
  std::memcpy(block.data(), data, size < block.size() ? size : block.size());
  std::vector<uint8_t> bitmap(kPhotoBitmapSize, 0xA5);
  if (DecodeWltPhoto(block.data(), bitmap.data()) == WltStatus::kOk) {
    if (bitmap[0] != 'B' || bitmap[1] != 'M') std::abort();
  } else {
    for (uint8_t byte : bitmap) {
      if (byte != 0xA5) std::abort();
    }
  }
  return 0;
}
