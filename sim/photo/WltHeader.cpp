/*
 * Converts the fixed 12-byte photo header between a WltHeader and its bytes, with 16-bit fields
 * stored low byte first. Writing stores the fields unchecked, while reading stops at the first
 * rule a block breaks, so the status names that rule. The caller's header is assigned only after
 * the last check has passed.
 */
#include "WltHeader.h"

#include <cstring>

#include "PhotoBitmap.h"

namespace idmod::photo {
namespace {

// Low byte first: 0x66 0x00 gives 102.
int ReadU16(const uint8_t* p) { return p[0] | p[1] << 8; }

void WriteU16(uint8_t* p, unsigned value) {
  p[0] = static_cast<uint8_t>(value & 0xFF);
  p[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

}  // namespace

void WriteWltHeader(const WltHeader& header, uint8_t* out) {
  std::memcpy(out, kWltMagic, sizeof kWltMagic);
  out[4] = static_cast<uint8_t>(header.version);
  out[5] = static_cast<uint8_t>(header.quality);
  WriteU16(out + 6, static_cast<unsigned>(header.width));
  WriteU16(out + 8, static_cast<unsigned>(header.height));
  WriteU16(out + 10, static_cast<unsigned>(header.payloadSize));
}

WltStatus ReadWltHeader(const uint8_t* block, size_t blockSize, WltHeader& out) {
  if (blockSize < kWltHeaderSize || std::memcmp(block, kWltMagic, sizeof kWltMagic) != 0) {
    return WltStatus::kBadMagic;
  }
  WltHeader header;
  header.version = block[4];
  header.quality = block[5];
  header.width = ReadU16(block + 6);
  header.height = ReadU16(block + 8);
  header.payloadSize = static_cast<size_t>(ReadU16(block + 10));
  if (header.version != kWltVersion) return WltStatus::kBadVersion;
  if (header.quality < 1 || header.quality > 100) return WltStatus::kBadQuality;
  if (header.width != kPhotoWidth || header.height != kPhotoHeight) {
    return WltStatus::kBadDimensions;
  }
  // The subtraction cannot wrap, since shorter blocks were turned away above; a 1024-byte block
  // allows a payload of 1..1012.
  if (header.payloadSize == 0 || header.payloadSize > blockSize - kWltHeaderSize) {
    return WltStatus::kBadPayloadLength;
  }
  out = header;
  return WltStatus::kOk;
}

}  // namespace idmod::photo
