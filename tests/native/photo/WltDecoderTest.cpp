/*
 * Encodes drawn portraits with the fixture encoder, pads them to the fixed card block size and
 * runs them through DecodeWltPhoto into a buffer the test owns. The tests of a good decode check
 * the bitmap headers, row and channel order, closeness to the source and indifference to padding.
 * The others damage a good block or withhold a buffer and check the status returned. Where output
 * must stay untouched, the buffer is filled with a sentinel byte first and compared whole
 * afterwards.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "PhotoBitmap.h"
#include "PhotoEncoder.h"
#include "PortraitDrawer.h"
#include "WltDecoder.h"
#include "WltHeader.h"

namespace idmod::photo {
namespace {

using cardfixture::DrawPortrait;
using cardfixture::EncodedPhoto;
using cardfixture::PortraitBackground;
using cardfixture::RgbImage;

// Not zero on purpose: row padding left unwritten by the decoder would still hold this value and
// fail the zero checks.
constexpr uint8_t kSentinel = 0xA5;

// The encoded bytes must not exceed kWltBlockSize, because the copy does not check. Whatever they
// leave over stays zero and plays the part of the card's padding.
std::vector<uint8_t> CardBlock(const std::vector<uint8_t>& encoded) {
  std::vector<uint8_t> block(kWltBlockSize, 0);
  std::memcpy(block.data(), encoded.data(), encoded.size());
  return block;
}

// Uses EXPECT, not ASSERT, because a fatal assertion can only stand in a function returning void.
// A failed encode is reported, but the test continues with what is in `photo`.
std::vector<uint8_t> PortraitBlock(uint32_t seed, PortraitBackground background) {
  EncodedPhoto photo;
  EXPECT_TRUE(cardfixture::EncodePhoto(DrawPortrait(seed, background), photo));
  return CardBlock(photo.block);
}

// Reads little-endian: bytes CE 97 00 00 give 0x97CE, which is 38862. The top byte is widened
// before the shift, since 0x80 or more shifted by 24 would not fit a signed int.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

uint32_t U16(const std::vector<uint8_t>& b, size_t at) { return b[at] | b[at + 1] << 8; }

// A row takes 102 * 3 = 306 bytes, rounded up to 308 because bitmap rows end on a multiple of
// four. The size is then 54 + 126 * 308 = 38862. The size check is fatal, so the indexing below
// stays in range, but it leaves only this helper, not the calling test.
void ExpectPhotoBitmapHeaders(const std::vector<uint8_t>& bmp) {
  ASSERT_EQ(bmp.size(), 38862u);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  EXPECT_EQ(U32(bmp, 2), 38862u);  // file size
  EXPECT_EQ(U32(bmp, 6), 0u);      // reserved
  EXPECT_EQ(U32(bmp, 10), 54u);    // offset of the pixels
  EXPECT_EQ(U32(bmp, 14), 40u);    // information header size
  EXPECT_EQ(U32(bmp, 18), 102u);   // width
  EXPECT_EQ(U32(bmp, 22), 126u);   // height, positive: bottom-up
  EXPECT_EQ(U16(bmp, 26), 1u);     // planes
  EXPECT_EQ(U16(bmp, 28), 24u);    // bits per pixel
  EXPECT_EQ(U32(bmp, 30), 0u);     // uncompressed
  EXPECT_EQ(U32(bmp, 34), 126u * 308u);
  for (size_t row = 0; row < 126; ++row) {
    // Bytes 306 and 307 of a row are the padding after the last pixel.
    EXPECT_EQ(bmp[54 + row * 308 + 306], 0) << "row " << row;
    EXPECT_EQ(bmp[54 + row * 308 + 307], 0) << "row " << row;
  }
}

// Mean absolute difference per channel between the source and the decoded bitmap.
double MeanError(const RgbImage& source, const std::vector<uint8_t>& bmp) {
  double sum = 0;
  for (int y = 0; y < 126; ++y) {
    // Stored rows run from the bottom up, so source row 0 is found at 54 + 125 * 308 = 38554, the
    // last row in the buffer.
    const uint8_t* row = bmp.data() + 54 + (125 - y) * 308;
    for (int x = 0; x < 102; ++x) {
      const uint8_t* p = source.At(x, y);
      // The bitmap holds blue, green, red and the source red, green, blue, so the outer two
      // indexes are crossed.
      sum += std::abs(row[3 * x] - p[2]) + std::abs(row[3 * x + 1] - p[1]) +
             std::abs(row[3 * x + 2] - p[0]);
    }
  }
  return sum / (102 * 126 * 3);
}

TEST(WltDecoder, RoundTripsPortraitsWithinTheBlockAndCloseToTheSource) {
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    for (PortraitBackground background :
         {PortraitBackground::kTinted, PortraitBackground::kWhite}) {
      const RgbImage source = DrawPortrait(seed, background);
      EncodedPhoto photo;
      ASSERT_TRUE(cardfixture::EncodePhoto(source, photo));
      EXPECT_LE(photo.block.size(), 1024u);
      std::vector<uint8_t> bmp(kPhotoBitmapSize, kSentinel);
      ASSERT_EQ(DecodeWltPhoto(CardBlock(photo.block).data(), bmp.data()), WltStatus::kOk)
          << "seed " << seed;
      ExpectPhotoBitmapHeaders(bmp);
      // The comparison is a tolerance, not equality: on average a channel may be off by less than
      // 8 of its 255 levels.
      EXPECT_LT(MeanError(source, bmp), 8.0) << "seed " << seed;
    }
  }
}

// Red above, blue below: a flipped picture or swapped channels show at once.
TEST(WltDecoder, WritesBottomUpRowsOfBlueGreenRed) {
  RgbImage source(102, 126);
  for (int y = 0; y < 126; ++y) {
    for (int x = 0; x < 102; ++x) {
      uint8_t* p = source.At(x, y);
      // Rows 0 to 62 are red (200, 40, 30) and rows 63 to 125 blue (30, 40, 200), so both halves
      // share the same green and differ by 170 in the other channels.
      p[0] = y < 63 ? 200 : 30;
      p[1] = 40;
      p[2] = y < 63 ? 30 : 200;
    }
  }
  EncodedPhoto photo;
  ASSERT_TRUE(cardfixture::EncodePhoto(source, photo));
  std::vector<uint8_t> bmp(kPhotoBitmapSize);
  ASSERT_EQ(DecodeWltPhoto(CardBlock(photo.block).data(), bmp.data()), WltStatus::kOk);
  // The first stored row is the picture's last one, so it must be blue.
  const uint8_t* bottomRow = bmp.data() + 54;
  const uint8_t* topRow = bmp.data() + 54 + 125 * 308;
  // Both edges and the middle are sampled. The tolerance of 12 is far below the gap of 170, so
  // swapped channels cannot pass.
  for (int x : {0, 50, 101}) {
    EXPECT_NEAR(bottomRow[3 * x], 200, 12);  // blue
    EXPECT_NEAR(bottomRow[3 * x + 1], 40, 12);
    EXPECT_NEAR(bottomRow[3 * x + 2], 30, 12);  // red
    EXPECT_NEAR(topRow[3 * x], 30, 12);
    EXPECT_NEAR(topRow[3 * x + 2], 200, 12);
  }
}

TEST(WltDecoder, IgnoresTheCardPaddingAfterTheScan) {
  std::vector<uint8_t> block = PortraitBlock(3, PortraitBackground::kWhite);
  std::vector<uint8_t> expected(kPhotoBitmapSize);
  ASSERT_EQ(DecodeWltPhoto(block.data(), expected.data()), WltStatus::kOk);
  // The payload length is kept at byte 10 of the block, so the scan ends that many bytes after the
  // header.
  const size_t end = kWltHeaderSize + U16(block, 10);
  // Without at least one byte of padding, the fill below would change nothing and the test would
  // prove nothing.
  ASSERT_LT(end, block.size());
  std::fill(block.begin() + end, block.end(), 0xEE);
  std::vector<uint8_t> bmp(kPhotoBitmapSize);
  ASSERT_EQ(DecodeWltPhoto(block.data(), bmp.data()), WltStatus::kOk);
  EXPECT_EQ(bmp, expected);
}

// `corrupt` edits a copy of a valid block in place; `expected` is the status the decoder must then
// give.
struct InvalidCase {
  const char* name;
  std::function<void(std::vector<uint8_t>&)> corrupt;
  WltStatus expected;
};

// Stores the low byte first, matching U16. Bits above the sixteenth are dropped.
void SetU16(std::vector<uint8_t>& b, size_t at, unsigned value) {
  b[at] = static_cast<uint8_t>(value);
  b[at + 1] = static_cast<uint8_t>(value >> 8);
}

TEST(WltDecoder, RejectsBlocksNotInTheFormatAndLeavesTheBitmapAlone) {
  // The all-zero block also has version 0 and quality 0, yet must be reported as kBadMagic, so the
  // magic has to be judged before the other fields.
  const InvalidCase cases[] = {
      {"all zero", [](auto& b) { std::fill(b.begin(), b.end(), 0); }, WltStatus::kBadMagic},
      {"random bytes",
       [](auto& b) {
         // The fixed start gives the same bytes in every run. Only the top byte of the state is
         // used, as the low bits of such a generator repeat quickly.
         uint32_t s = 99;
         for (uint8_t& byte : b) byte = static_cast<uint8_t>((s = s * 69069u + 1) >> 24);
       },
       WltStatus::kBadMagic},
      {"magic", [](auto& b) { b[3] = 'X'; }, WltStatus::kBadMagic},
      {"version 0", [](auto& b) { b[4] = 0; }, WltStatus::kBadVersion},
      {"version 2", [](auto& b) { b[4] = 2; }, WltStatus::kBadVersion},
      {"quality 0", [](auto& b) { b[5] = 0; }, WltStatus::kBadQuality},
      {"quality 101", [](auto& b) { b[5] = 101; }, WltStatus::kBadQuality},
      {"width 101", [](auto& b) { SetU16(b, 6, 101); }, WltStatus::kBadDimensions},
      {"width 103", [](auto& b) { SetU16(b, 6, 103); }, WltStatus::kBadDimensions},
      {"height 125", [](auto& b) { SetU16(b, 8, 125); }, WltStatus::kBadDimensions},
      {"height 127", [](auto& b) { SetU16(b, 8, 127); }, WltStatus::kBadDimensions},
      {"payload length 0", [](auto& b) { SetU16(b, 10, 0); }, WltStatus::kBadPayloadLength},
      {"payload past the block", [](auto& b) { SetU16(b, 10, 1013); },
       WltStatus::kBadPayloadLength},
      {"payload length 65535", [](auto& b) { SetU16(b, 10, 0xFFFF); },
       WltStatus::kBadPayloadLength},
      {"payload one byte short", [](auto& b) { SetU16(b, 10, U16(b, 10) - 1); },
       WltStatus::kBadScan},
      {"payload cut in half", [](auto& b) { SetU16(b, 10, U16(b, 10) / 2); }, WltStatus::kBadScan},
      {"payload one byte long", [](auto& b) { SetU16(b, 10, U16(b, 10) + 1); },
       WltStatus::kBadScan},
      {"tail of the payload zeroed",
       [](auto& b) { std::fill(b.begin() + kWltHeaderSize + U16(b, 10) - 200, b.end(), 0); },
       WltStatus::kBadScan},
      {"quality across the sampling change", [](auto& b) { b[5] = 95; }, WltStatus::kBadScan},
  };
  const std::vector<uint8_t> valid = PortraitBlock(5, PortraitBackground::kTinted);
  ASSERT_LE(U16(valid, 10), 1012u);
  // The last case raises the quality to 95 and needs this block to lie on the other side of the
  // sampling change.
  ASSERT_LE(valid[5], 90);
  for (const InvalidCase& c : cases) {
    // A fresh copy for each case keeps one case's damage out of the next.
    std::vector<uint8_t> block = valid;
    c.corrupt(block);
    std::vector<uint8_t> bmp(kPhotoBitmapSize, kSentinel);
    EXPECT_EQ(DecodeWltPhoto(block.data(), bmp.data()), c.expected) << c.name;
    // This also covers scans that fail late: no partly decoded picture may reach the caller.
    EXPECT_EQ(bmp, std::vector<uint8_t>(kPhotoBitmapSize, kSentinel)) << c.name;
  }
}

TEST(WltDecoder, RejectsMissingBuffers) {
  const std::vector<uint8_t> block = PortraitBlock(5, PortraitBackground::kTinted);
  std::vector<uint8_t> bmp(kPhotoBitmapSize, kSentinel);
  EXPECT_EQ(DecodeWltPhoto(nullptr, bmp.data()), WltStatus::kNoBuffer);
  EXPECT_EQ(DecodeWltPhoto(block.data(), nullptr), WltStatus::kNoBuffer);
  EXPECT_EQ(bmp, std::vector<uint8_t>(kPhotoBitmapSize, kSentinel));
}

// Damaged cards: random changes to a valid block either still give a well-formed bitmap or are
// refused without touching the output; under the sanitizers nothing reads or writes astray.
TEST(WltDecoder, SurvivesRandomDamage) {
  const std::vector<uint8_t> valid = PortraitBlock(7, PortraitBackground::kWhite);
  uint32_t state = 2024;
  // The state wraps at 32 bits and starts from a constant, so a failing round can be repeated. The
  // shift drops the weakest low bits.
  auto next = [&state] { return (state = state * 1103515245u + 12345u) >> 8; };
  int refused = 0;
  for (int round = 0; round < 3000; ++round) {
    std::vector<uint8_t> block = valid;
    const int changes = 1 + static_cast<int>(next() % 8);
    for (int i = 0; i < changes; ++i) {
      // Every tenth round, 300 of the 3000, aims at the header alone, which a draw over the whole
      // block would seldom hit.
      const size_t at = round % 10 == 0 ? next() % kWltHeaderSize : next() % kWltBlockSize;
      // The mask lies between 1 and 255, never 0, so a single change always alters its byte; two
      // changes at the same place may still cancel out.
      block[at] ^= static_cast<uint8_t>(1 + next() % 255);
    }
    std::vector<uint8_t> bmp(kPhotoBitmapSize, kSentinel);
    // Success is a legitimate outcome here, for example when the changes fall in the padding after
    // the scan.
    if (DecodeWltPhoto(block.data(), bmp.data()) == WltStatus::kOk) {
      EXPECT_EQ(U32(bmp, 2), 38862u);
      EXPECT_EQ(U32(bmp, 22), 126u);
    } else {
      ++refused;
      ASSERT_EQ(bmp, std::vector<uint8_t>(kPhotoBitmapSize, kSentinel)) << "round " << round;
    }
  }
  // Most damage inside the scan breaks its structure, and the check must notice.
  EXPECT_GT(refused, 1500);
}

}  // namespace
}  // namespace idmod::photo
