// The 12-byte header in front of the scan of a compressed photo block (see README.md).
#pragma once

#include <cstddef>
#include <cstdint>

#include "WltStatus.h"

namespace idmod::photo {

constexpr size_t kWltBlockSize = 1024;
constexpr size_t kWltHeaderSize = 12;
constexpr size_t kWltMaxPayloadSize = kWltBlockSize - kWltHeaderSize;
constexpr uint8_t kWltMagic[4] = {'I', 'D', 'P', 'H'};
constexpr uint8_t kWltVersion = 1;

struct WltHeader {
  int version = kWltVersion;
  int quality = 0;
  int width = 0;
  int height = 0;
  size_t payloadSize = 0;
};

// Writes the header's 12 bytes; the caller makes sure the values fit their fields.
void WriteWltHeader(const WltHeader& header, uint8_t* out);

// Reads and checks the header at the start of a block of blockSize bytes: the magic, the version,
// a quality of 1..100, the photo's 102 x 126 size and a non-empty payload inside the block.
WltStatus ReadWltHeader(const uint8_t* block, size_t blockSize, WltHeader& out);

}  // namespace idmod::photo
