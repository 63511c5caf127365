/*
 * Decodes a scan's symbols as a JPEG decoder would, but only to accept or reject it; no pixels are
 * made. IsCompleteScan derives the number of blocks from the picture size and has ReadBlock
 * consume them in scan order. All blocks draw on one BitReader, since blocks are not byte-aligned.
 * A failed read comes up as -1, then as false, and ends the check at once.
 */
#include "JpegScanCheck.h"

#include <array>
#include <cstdlib>

#include "JpegStandardTables.h"

namespace idmod::photo {
namespace {

// The transform of 8-bit samples gives coefficients below 1448 in magnitude; rounding in
// quantisation adds at most half a step. Anything larger cannot come from a real picture.
constexpr int kMaxCoefficient = 2047;

class BitReader {
 public:
  BitReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  // Returns 0 or 1, or -1 past the end or at a marker inside the scan.
  int ReadBit() {
    if (bitsLeft_ == 0) {
      if (pos_ >= size_) return -1;
      current_ = data_[pos_++];
      // A data byte FF is stored as FF 00, and the 00 is skipped here.
      if (current_ == 0xFF) {
        if (pos_ >= size_ || data_[pos_] != 0x00) return -1;
        ++pos_;
      }
      bitsLeft_ = 8;
    }
    --bitsLeft_;
    return (current_ >> bitsLeft_) & 1;
  }

  // Reads n (0..16) bits, most significant first; -1 on failure.
  int ReadBits(int n) {
    int value = 0;
    for (int i = 0; i < n; ++i) {
      const int bit = ReadBit();
      if (bit < 0) return -1;
      value = value << 1 | bit;
    }
    return value;
  }

  // Fewer than 8 bits can be left over. With 3 unread, the mask is 7 and all three must be 1; with
  // none, the mask is 0 and only the position counts.
  bool AtPaddedEnd() const {
    const unsigned padMask = (1u << bitsLeft_) - 1;
    return pos_ == size_ && (current_ & padMask) == padMask;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  unsigned current_ = 0;
  int bitsLeft_ = 0;
};

// Canonical Huffman decoding by code length (the JPEG standard's decoding procedure).
class HuffmanDecoder {
 public:
  explicit HuffmanDecoder(const HuffmanTable& table) : symbols_(table.symbols) {
    int code = 0;
    int index = 0;
    for (int len = 1; len <= 16; ++len) {
      const int count = table.counts[len - 1];
      firstIndex_[len] = index;
      firstCode_[len] = code;
      // Codes of one length are consecutive, and the next length starts at twice the following
      // code. Counts of 0, 1, 5 give code 0 at length 2 and codes 2 to 6 at length 3. The -1 of an
      // unused length matches no code.
      lastCode_[len] = count ? code + count - 1 : -1;
      code += count;
      index += count;
      code <<= 1;
    }
  }

  int Decode(BitReader& bits) const {
    int code = 0;
    for (int len = 1; len <= 16; ++len) {
      const int bit = bits.ReadBit();
      if (bit < 0) return -1;
      code = code << 1 | bit;
      // Testing the upper end is enough, because a prefix of a longer code is greater than the
      // last code of this length. In the example above, code 4 of length 3 gives symbol index 1 +
      // 4 - 2 = 3.
      if (code <= lastCode_[len]) return symbols_[firstIndex_[len] + code - firstCode_[len]];
    }
    return -1;
  }

 private:
  const uint8_t* symbols_;
  std::array<int, 17> firstIndex_{};
  std::array<int, 17> firstCode_{};
  std::array<int, 17> lastCode_{};
};

// Values whose top bit is 0 are negative: for size 3, bits 0 to 3 mean -7 to -4, and 4 to 7 stay.
// The size must be at least 1, or the shift is undefined.
int Extend(int bits, int size) { return bits < (1 << (size - 1)) ? bits - (1 << size) + 1 : bits; }

struct Component {
  const HuffmanDecoder* dc;
  const HuffmanDecoder* ac;
  const std::array<uint8_t, 64>* quant;
  int prediction = 0;
};

bool ReadBlock(BitReader& bits, Component& c) {
  const int dcSize = c.dc->Decode(bits);
  if (dcSize < 0 || dcSize > 11) return false;
  const int dcBits = bits.ReadBits(dcSize);
  if (dcBits < 0) return false;
  // DC values are coded as differences from the component's previous block, so the prediction must
  // live on across calls; size 0 means no change.
  if (dcSize > 0) c.prediction += Extend(dcBits, dcSize);
  if (std::abs(c.prediction * (*c.quant)[0]) > kMaxCoefficient) return false;
  for (int k = 1; k < 64;) {
    const int symbol = c.ac->Decode(bits);
    if (symbol < 0) return false;
    const int run = symbol >> 4;
    const int size = symbol & 15;
    if (size == 0) {
      if (run == 0) return true;  // end of block
      // Run 15 with size 0 skips 16 zeros, and a coefficient must still follow: from k = 47 it
      // leads to 63, from 48 it is refused.
      if (run != 15 || k + 16 > 63) return false;
      k += 16;
      continue;
    }
    k += run;
    if (k > 63) return false;
    const int acBits = bits.ReadBits(size);
    if (acBits < 0) return false;
    if (std::abs(Extend(acBits, size) * (*c.quant)[k]) > kMaxCoefficient) return false;
    ++k;
  }
  return true;
}

}  // namespace

bool IsCompleteScan(const uint8_t* scan, size_t size, int quality, int width, int height) {
  if (scan == nullptr || size == 0 || width < 1 || height < 1) return false;
  static const HuffmanDecoder luminanceDc(LuminanceDcTable());
  static const HuffmanDecoder luminanceAc(LuminanceAcTable());
  static const HuffmanDecoder chrominanceDc(ChrominanceDcTable());
  static const HuffmanDecoder chrominanceAc(ChrominanceAcTable());
  const auto luminanceQuant = LuminanceQuantTable(quality);
  const auto chrominanceQuant = ChrominanceQuantTable(quality);
  Component y{&luminanceDc, &luminanceAc, &luminanceQuant};
  Component cb{&chrominanceDc, &chrominanceAc, &chrominanceQuant};
  Component cr{&chrominanceDc, &chrominanceAc, &chrominanceQuant};

  const int mcuSize = UsesChromaSubsampling(quality) ? 16 : 8;
  const int lumaBlocks = UsesChromaSubsampling(quality) ? 4 : 1;
  // Partial units at the right and bottom edges count as whole ones. A 102 x 126 picture has 7 x 8
  // = 56 units of 16 pixels, or 13 x 16 = 208 of 8.
  const long mcuCount =
      static_cast<long>((width + mcuSize - 1) / mcuSize) * ((height + mcuSize - 1) / mcuSize);
  BitReader bits(scan, size);
  for (long mcu = 0; mcu < mcuCount; ++mcu) {
    for (int i = 0; i < lumaBlocks; ++i) {
      if (!ReadBlock(bits, y)) return false;
    }
    if (!ReadBlock(bits, cb) || !ReadBlock(bits, cr)) return false;
  }
  return bits.AtPaddedEnd();
}

}  // namespace idmod::photo
