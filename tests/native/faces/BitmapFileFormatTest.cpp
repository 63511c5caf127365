#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "core/faces/BitmapFileFormat.h"

namespace idmod {
namespace {

// Builds the value from the highest byte down: bytes FE CC 04 00 give 0x04, then 0x04CC, then
// 0x04CCFE, which is 314622. The result has 32 bits, so width must not exceed 4.
uint32_t ReadLittleEndian(const uint8_t* bytes, int width) {
  uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = (value << 8) | bytes[i];
  return value;
}

// Depths round up to 1, 4, 8 or 24, with 24 as the ceiling: 5 becomes 8, 15 becomes 24 and 32
// comes down to 24. A depth of 0 still gets 1.
TEST(BitmapBitDepth, DisplayDepthsMapToTheFourEncodings) {
  const struct {
    int display;
    int expected;
  } cases[] = {{0, 1}, {1, 1},   {2, 4},   {4, 4},   {5, 8},
               {8, 8}, {15, 24}, {16, 24}, {24, 24}, {32, 24}};
  for (const auto& c : cases) EXPECT_EQ(BitmapBitDepth(c.display), c.expected) << c.display;
}

TEST(BitmapRowSize, RowsArePaddedToFourBytes) {
  // 398 pixels of 24 bits take 1194 bytes, padded to 1196. At one bit a pixel, 32 pixels fill 4
  // bytes exactly and a 33rd costs 4 more.
  const struct {
    int bits;
    int64_t width;
    int64_t expected;
  } cases[] = {{24, 398, 1196}, {24, 394, 1184}, {24, 403, 1212}, {24, 1, 4},
               {24, 4, 12},     {1, 32, 4},      {1, 33, 8},      {8, 5, 8}};
  for (const auto& c : cases) {
    EXPECT_EQ(BitmapRowSize(c.bits, c.width), c.expected) << c.bits << " bits, width " << c.width;
  }
}

TEST(BitmapFileLayout, FaceSizesAt24BitsEncodeToTheirFileSizes) {
  const struct {
    int64_t width;
    int64_t height;
    int64_t fileSize;
  } faces[] = {{398, 251, 300250},
               {394, 251, 297238},
               {403, 255, 309114},
               {404, 259, 313962},
               {408, 257, 314622}};
  for (const auto& face : faces) {
    // For 398 x 251 the pixels take 1196 * 251 = 300196 bytes, and the 54 bytes of headers make
    // 300250.
    const BitmapFileLayout layout = MakeBitmapFileLayout(24, face.width, face.height);
    EXPECT_EQ(layout.fileSize, face.fileSize) << face.width << " x " << face.height;
    EXPECT_EQ(layout.pixelOffset, 54);
    EXPECT_EQ(layout.colourTableSize, 0);
  }
}

TEST(BitmapFileLayout, PalettedDepthsReserveTheirColourTable) {
  const BitmapFileLayout layout = MakeBitmapFileLayout(8, 398, 251);
  // A table entry is 4 bytes, so 8 bits need 256 * 4 = 1024, 4 bits need 64 and 1 bit needs 8. The
  // pixels start after the table.
  EXPECT_EQ(layout.colourTableSize, 1024);
  EXPECT_EQ(layout.pixelOffset, 54 + 1024);
  EXPECT_EQ(layout.fileSize, 54 + 1024 + 400 * 251);
  EXPECT_EQ(MakeBitmapFileLayout(1, 8, 1).colourTableSize, 8);
  EXPECT_EQ(MakeBitmapFileLayout(4, 8, 1).colourTableSize, 64);
}

TEST(BitmapHeaders, FileAndInfoHeaderFieldsAreLittleEndian) {
  const BitmapFileLayout layout = MakeBitmapFileLayout(24, 408, 257);
  const auto file = BitmapFileHeaderBytes(layout);
  EXPECT_EQ(file[0], 'B');
  EXPECT_EQ(file[1], 'M');
  EXPECT_EQ(ReadLittleEndian(&file[2], 4), 314622u);
  EXPECT_EQ(ReadLittleEndian(&file[6], 4), 0u);
  EXPECT_EQ(ReadLittleEndian(&file[10], 4), 54u);

  const auto info = BitmapInfoHeaderBytes(layout, 408, 257);
  EXPECT_EQ(ReadLittleEndian(&info[0], 4), 40u);
  EXPECT_EQ(ReadLittleEndian(&info[4], 4), 408u);
  EXPECT_EQ(ReadLittleEndian(&info[8], 4), 257u);
  EXPECT_EQ(ReadLittleEndian(&info[12], 2), 1u);
  EXPECT_EQ(ReadLittleEndian(&info[14], 2), 24u);
  // The image size at offset 20 is among these zeros, which the format permits for uncompressed
  // pixels.
  for (int offset = 16; offset < 40; offset += 4) {
    EXPECT_EQ(ReadLittleEndian(&info[offset], 4), 0u) << "offset " << offset;
  }
}

// A drawn face's info header is the same but for the image size that GDI fills in.
TEST(BitmapHeaders, FaceInfoHeaderCarriesThePixelsSize) {
  for (const auto& [width, height] : {std::pair<int, int>{398, 251}, {403, 255}, {394, 251}}) {
    const BitmapFileLayout layout = MakeBitmapFileLayout(24, width, height);
    const auto plain = BitmapInfoHeaderBytes(layout, width, height);
    const auto face = FaceBitmapInfoHeaderBytes(layout, width, height);
    EXPECT_EQ(ReadLittleEndian(&face[20], 4), static_cast<uint32_t>(layout.pixelDataSize));
    for (size_t offset = 0; offset < face.size(); ++offset) {
      if (offset < 20 || offset >= 24) {
        EXPECT_EQ(face[offset], plain[offset]) << offset;
      }
    }
  }
}

}  // namespace
}  // namespace idmod
