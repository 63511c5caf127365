#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cstdint>
#include <string>
#include <vector>

#include "JpegHeaders.h"
#include "JpegScanCheck.h"
#include "PortraitDrawer.h"

namespace idmod::photo {
namespace {

using cardfixture::DrawPortrait;
using cardfixture::PortraitBackground;
using cardfixture::RgbImage;

void Append(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

std::vector<uint8_t> WriterScan(const RgbImage& picture, int quality) {
  std::vector<uint8_t> jpeg;
  stbi_write_jpg_to_func(Append, &jpeg, picture.width, picture.height, 3, picture.pixels.data(),
                         quality);
  return {jpeg.begin() + kJpegHeadersSize, jpeg.end() - 2};
}

RgbImage Noise(int width, int height) {
  RgbImage picture(width, height);
  uint32_t state = 12345;
  for (uint8_t& byte : picture.pixels) {
    state = state * 1664525u + 1013904223u;
    byte = static_cast<uint8_t>(state >> 24);
  }
  return picture;
}

// Noise drives the coefficients to their largest values, the longest codes and many stuffed
// 0xFF bytes; the portrait is what cards hold. Both samplings are covered by the quality range.
TEST(JpegScanCheck, AcceptsEveryScanTheWriterProduces) {
  const RgbImage pictures[] = {DrawPortrait(4, PortraitBackground::kTinted), Noise(102, 126)};
  for (const RgbImage& picture : pictures) {
    for (int quality = 1; quality <= 100; ++quality) {
      const std::vector<uint8_t> scan = WriterScan(picture, quality);
      EXPECT_TRUE(IsCompleteScan(scan.data(), scan.size(), quality, 102, 126))
          << "quality " << quality;
    }
  }
}

TEST(JpegScanCheck, RejectsEveryCutOffScan) {
  const std::vector<uint8_t> scan = WriterScan(DrawPortrait(4, PortraitBackground::kWhite), 30);
  ASSERT_TRUE(IsCompleteScan(scan.data(), scan.size(), 30, 102, 126));
  for (size_t size = 0; size < scan.size(); ++size) {
    EXPECT_FALSE(IsCompleteScan(scan.data(), size, 30, 102, 126)) << "cut to " << size;
  }
}

TEST(JpegScanCheck, RejectsBytesAfterTheLastBlockAndMarkersInside) {
  const std::vector<uint8_t> scan = WriterScan(DrawPortrait(8, PortraitBackground::kTinted), 40);
  ASSERT_TRUE(IsCompleteScan(scan.data(), scan.size(), 40, 102, 126));
  for (uint8_t extra : {0x00, 0xFF, 0x5A}) {
    std::vector<uint8_t> longer = scan;
    longer.push_back(extra);
    if (extra == 0xFF) longer.push_back(0x00);
    EXPECT_FALSE(IsCompleteScan(longer.data(), longer.size(), 40, 102, 126)) << int(extra);
  }
  std::vector<uint8_t> marked = scan;
  marked[marked.size() / 2] = 0xFF;
  marked[marked.size() / 2 + 1] = 0xD9;
  EXPECT_FALSE(IsCompleteScan(marked.data(), marked.size(), 40, 102, 126));
  // A scan of 102 x 126 runs out of blocks for a picture one block row taller.
  EXPECT_FALSE(IsCompleteScan(scan.data(), scan.size(), 40, 102, 142));
}

// Hand-made scans of a 16 x 8 picture at quality 100 (4:4:4, every quantiser 1): two blocks
// of luminance with the given DC differences (so the second DC is their sum), chroma zero.
class ScanWriter {
 public:
  void Bits(const std::string& bits) {
    for (char c : bits) Bit(c == '1');
  }
  void Value(int value, int size) {
    const int bits = value < 0 ? value + (1 << size) - 1 : value;
    for (int i = size - 1; i >= 0; --i) Bit((bits >> i) & 1);
  }
  std::vector<uint8_t> Finish() {
    while (count_ != 0) Bit(true);
    return bytes_;
  }

 private:
  void Bit(bool bit) {
    current_ = static_cast<uint8_t>(current_ << 1 | (bit ? 1 : 0));
    if (++count_ == 8) {
      bytes_.push_back(current_);
      if (current_ == 0xFF) bytes_.push_back(0x00);
      current_ = 0;
      count_ = 0;
    }
  }
  std::vector<uint8_t> bytes_;
  uint8_t current_ = 0;
  int count_ = 0;
};

int Category(int value) {
  int size = 0;
  for (int magnitude = value < 0 ? -value : value; magnitude; magnitude >>= 1) ++size;
  return size;
}

std::vector<uint8_t> TwoBlockScan(int firstDiff, int secondDiff) {
  // Standard luminance DC codes by category, luminance EOB 1010, chroma DC 0 and EOB 00 00.
  static const char* const kLumaDc[] = {"00",     "010",     "011",      "100",
                                        "101",    "110",     "1110",     "11110",
                                        "111110", "1111110", "11111110", "111111110"};
  ScanWriter w;
  for (int dc : {firstDiff, secondDiff}) {
    const int size = Category(dc);
    w.Bits(kLumaDc[size]);
    w.Value(dc, size);
    w.Bits("1010");
    w.Bits("0000");
    w.Bits("0000");
  }
  return w.Finish();
}

TEST(JpegScanCheck, BoundsTheDcPredictionToWhatEightBitSamplesGive) {
  struct Case {
    int firstDiff, secondDiff;  // DC differences of the two blocks
    bool accepted;
  };
  const Case cases[] = {
      {2047, 0, true}, {2047, 1, false}, {-2047, 0, true}, {-2047, -1, false}, {5, -5, true}};
  for (const Case& c : cases) {
    const std::vector<uint8_t> scan = TwoBlockScan(c.firstDiff, c.secondDiff);
    EXPECT_EQ(IsCompleteScan(scan.data(), scan.size(), 100, 16, 8), c.accepted)
        << c.firstDiff << " then " << c.secondDiff;
  }
}

}  // namespace
}  // namespace idmod::photo
