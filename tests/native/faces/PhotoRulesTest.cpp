#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/faces/PhotoRules.h"

namespace {

using idmod::KeyedPhoto;
using idmod::KeyPhoto;
using idmod::KeyPhotoRows;
using idmod::LayKeyedPhoto;
using idmod::MapsToKeyColour;
using idmod::PhotoMapping;
using idmod::PhotoPlacement;
using idmod::PhotoSize;
using idmod::UsablePhotoPixels;

void Put(std::vector<uint8_t>& bytes, size_t offset, uint32_t value, int width) {
  for (int i = 0; i < width; ++i) bytes.at(offset + i) = static_cast<uint8_t>(value >> (8 * i));
}

// The photo decoder's bitmap file: 102 x 126 pixels of 24 bits, rows of 308 bytes bottom-up,
// 38862 bytes in all.
std::vector<uint8_t> CardPhotoFile() {
  std::vector<uint8_t> file(38862, 0x80);
  file[0] = 'B';
  file[1] = 'M';
  Put(file, 2, 38862, 4);
  Put(file, 6, 0, 4);
  Put(file, 10, 54, 4);
  Put(file, 14, 40, 4);
  Put(file, 18, 102, 4);
  Put(file, 22, 126, 4);
  Put(file, 26, 1, 2);
  Put(file, 28, 24, 2);
  Put(file, 30, 0, 4);
  Put(file, 34, 0, 4);
  for (size_t at = 38; at < 54; ++at) file[at] = 0;
  return file;
}

TEST(UsablePhotoPixels, TheCardPhoto) {
  const std::vector<uint8_t> file = CardPhotoFile();
  const auto pixels = UsablePhotoPixels(file.data(), file.size());
  ASSERT_TRUE(pixels.has_value());
  EXPECT_EQ(pixels->width, 102);
  EXPECT_EQ(pixels->height, 126);
  EXPECT_EQ(pixels->rowBytes, 308u);
  EXPECT_EQ(pixels->pixelOffset, 54u);
  EXPECT_EQ(pixels->pixelBytes, 38808u);
}

// Each header field on both sides of what makes a usable photo. A changed size keeps the pixel
// offset at 54, so the pixels of a larger photo run past the 38862 bytes.
TEST(UsablePhotoPixels, EdgesOfEachHeaderField) {
  using Change = std::function<void(std::vector<uint8_t>&)>;
  struct Case {
    const char* what;
    Change change;
    bool usable;
  };
  const auto field = [](size_t offset, uint32_t value, int width) -> Change {
    return [=](std::vector<uint8_t>& f) { Put(f, offset, value, width); };
  };
  const auto length = [](size_t bytes) -> Change {
    return [=](std::vector<uint8_t>& f) { f.resize(bytes); };
  };
  const auto both = [](Change a, Change b) -> Change {
    return [=](std::vector<uint8_t>& f) {
      a(f);
      b(f);
    };
  };
  const Case cases[] = {
      {"first letter not B", field(0, 'b', 1), false},
      {"second letter not M", field(1, 'A', 1), false},
      {"letters swapped", field(0, 'M' | 'B' << 8, 2), false},
      {"info header of 39 bytes", field(14, 39, 4), false},
      {"info header of 41 bytes", field(14, 41, 4), false},
      {"version-5 info header", field(14, 124, 4), false},
      {"8 bits a pixel", field(28, 8, 2), false},
      {"32 bits a pixel", field(28, 32, 2), false},
      {"run-length compressed", field(30, 1, 4), false},
      {"bit fields", field(30, 3, 4), false},
      {"width 0", field(18, 0, 4), false},
      {"width -102", field(18, static_cast<uint32_t>(-102), 4), false},
      {"width 1", field(18, 1, 4), true},
      {"width 4096, pixels past the end", field(18, 4096, 4), false},
      {"height 0", field(22, 0, 4), false},
      {"height -126, rows top-down", field(22, static_cast<uint32_t>(-126), 4), false},
      {"height 1", field(22, 1, 4), true},
      {"height 4096, pixels past the end", field(22, 4096, 4), false},
      {"width 4096 height 1 fits", both(field(18, 4096, 4), field(22, 1, 4)), true},
      {"width 4097 height 1", both(field(18, 4097, 4), field(22, 1, 4)), false},
      {"width 1 height 4096 fits",
       both(both(field(18, 1, 4), field(22, 4096, 4)), length(54 + 4 * 4096)), true},
      {"width 1 height 4097",
       both(both(field(18, 1, 4), field(22, 4097, 4)), length(54 + 4 * 4097)), false},
      {"pixel offset 53, inside the headers", field(10, 53, 4), false},
      {"pixel offset 55, last row one byte short", field(10, 55, 4), false},
      {"pixel offset past the end", field(10, 38863, 4), false},
      {"one byte short", length(38861), false},
      {"one byte more", length(38863), true},
      {"pixel offset 55 with one byte more", both(length(38863), field(10, 55, 4)), true},
      {"headers only", length(54), false},
      {"shorter than the headers", length(53), false},
      {"resolution is not looked at", field(38, 5000, 4), true},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> file = CardPhotoFile();
    c.change(file);
    EXPECT_EQ(UsablePhotoPixels(file.data(), file.size()).has_value(), c.usable) << c.what;
  }
}

TEST(UsablePhotoPixels, NoPhotoDecoded) {
  const std::vector<uint8_t> zeros(38862, 0);
  EXPECT_FALSE(UsablePhotoPixels(zeros.data(), zeros.size()));
  EXPECT_FALSE(UsablePhotoPixels(nullptr, 38862));
}

TEST(MapsToKeyColour, ThresholdsOfEachMapping) {
  struct Case {
    uint8_t red, green, blue;
    bool none, byteMapping, pixelMapping;
  };
  const Case cases[] = {
      {255, 255, 255, false, true, true},   {254, 254, 254, true, true, true},
      {250, 250, 250, false, false, true},  {251, 0, 0, false, true, false},
      {0, 251, 0, false, true, false},      {0, 0, 251, false, true, false},
      {250, 250, 251, false, true, true},   {240, 240, 240, false, false, true},
      {239, 255, 255, false, true, false},  {255, 239, 255, false, true, false},
      {255, 255, 239, false, true, false},  {239, 239, 239, false, false, false},
      {254, 254, 253, false, true, true},   {0, 0, 0, false, false, false},
      {200, 150, 120, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.red) << ", " << int(c.green) << ", " << int(c.blue));
    EXPECT_EQ(MapsToKeyColour(PhotoMapping::kNone, c.red, c.green, c.blue), c.none);
    EXPECT_EQ(MapsToKeyColour(PhotoMapping::kByteMapping, c.red, c.green, c.blue), c.byteMapping);
    EXPECT_EQ(MapsToKeyColour(PhotoMapping::kPixelMapping, c.red, c.green, c.blue), c.pixelMapping);
  }
}

// Groups are taken from the start of the bits, not per row, and the bytes after the last whole
// group are left alone.
TEST(MapNearWhiteByteGroups, WholeGroupsFromTheStart) {
  std::vector<uint8_t> bits = {10, 20, 251, 250, 250, 250, 0, 255, 0, 1, 2, 3, 255, 255};
  idmod::MapNearWhiteByteGroups(bits.data(), bits.size());
  const std::vector<uint8_t> expected = {254, 254, 254, 250, 250, 250, 254,
                                         254, 254, 1,   2,   3,   255, 255};
  EXPECT_EQ(bits, expected);
}

// Two rows of two pixels, blue first, each row padded to 8 bytes with near-white padding.
TEST(MapNearWhitePixelRows, PixelsOfEachRowAndNotThePadding) {
  std::vector<uint8_t> rows = {
      240, 240, 240, 255, 255, 239, 255, 255,  //
      239, 250, 250, 255, 254, 253, 255, 255,  //
  };
  idmod::MapNearWhitePixelRows(rows.data(), 2, 2, 8);
  const std::vector<uint8_t> expected = {
      254, 254, 254, 255, 255, 239, 255, 255,  //
      239, 250, 250, 254, 254, 254, 255, 255,  //
  };
  EXPECT_EQ(rows, expected);
}

// A small photo file of `width` x `height`, pixel (x, y) from the top left coloured colour(x, y).
std::vector<uint8_t> SmallPhotoFile(int width, int height,
                                    const std::function<std::array<uint8_t, 3>(int, int)>& colour) {
  const size_t rowBytes = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
  std::vector<uint8_t> file(54 + rowBytes * height, 0xAA);
  file[0] = 'B';
  file[1] = 'M';
  Put(file, 2, static_cast<uint32_t>(file.size()), 4);
  Put(file, 6, 0, 4);
  Put(file, 10, 54, 4);
  Put(file, 14, 40, 4);
  Put(file, 18, width, 4);
  Put(file, 22, height, 4);
  Put(file, 26, 1, 2);
  Put(file, 28, 24, 2);
  for (size_t at = 30; at < 54; ++at) file[at] = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto rgb = colour(x, y);
      uint8_t* pixel = &file[54 + (height - 1 - y) * rowBytes + 3 * x];
      pixel[0] = rgb[2];
      pixel[1] = rgb[1];
      pixel[2] = rgb[0];
    }
  }
  return file;
}

// Top row first, unpadded, blue first; each mapping as the Win32 overlay applies it. Two pixels a
// row make rows of 6 bytes, even, so each byte group is one pixel.
TEST(KeyPhoto, RowsTopDownWithEachMapping) {
  const std::array<uint8_t, 3> colours[3][2] = {{{255, 255, 255}, {240, 240, 240}},
                                                {{239, 255, 255}, {255, 0, 0}},
                                                {{214, 170, 140}, {40, 40, 60}}};
  const std::vector<uint8_t> file =
      SmallPhotoFile(2, 3, [&](int x, int y) { return colours[y][x]; });
  const auto pixels = UsablePhotoPixels(file.data(), file.size());
  ASSERT_TRUE(pixels.has_value());
  const uint8_t key[3] = {254, 254, 254};
  struct Case {
    PhotoMapping mapping;
    bool keyed[3][2];
  };
  const Case cases[] = {
      {PhotoMapping::kNone, {{false, false}, {false, false}, {false, false}}},
      {PhotoMapping::kPixelMapping, {{true, true}, {false, false}, {false, false}}},
      {PhotoMapping::kByteMapping, {{true, false}, {true, true}, {false, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mapping));
    const KeyedPhoto keyed = KeyPhoto(file.data(), *pixels, c.mapping);
    ASSERT_EQ(keyed.width, 2);
    ASSERT_EQ(keyed.height, 3);
    ASSERT_EQ(keyed.pixels.size(), 18u);
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 2; ++x) {
        const uint8_t* pixel = &keyed.pixels[(y * 2 + x) * 3];
        const uint8_t expected[3] = {colours[y][x][2], colours[y][x][1], colours[y][x][0]};
        EXPECT_TRUE(std::equal(pixel, pixel + 3, c.keyed[y][x] ? key : expected))
            << "pixel " << x << ", " << y;
      }
    }
  }
}

// GetBitmapBits hands out rows padded to an even length: for an odd width the byte mapping's
// groups run across the padding byte, and keying a group there changes parts of two pixels, as on
// Windows.
TEST(KeyPhoto, ByteMappingGroupsRunOverEvenPaddedRows) {
  const std::vector<uint8_t> file = SmallPhotoFile(1, 2, [](int, int y) {
    return y == 0 ? std::array<uint8_t, 3>{10, 20, 30} : std::array<uint8_t, 3>{30, 20, 255};
  });
  const auto pixels = UsablePhotoPixels(file.data(), file.size());
  ASSERT_TRUE(pixels.has_value());
  // Bits: 30 20 10 pad | 255 20 30 pad; the second group is (pad 255 20), so the padding and the
  // first two bytes of row 1 become the key colour, and its red byte stays.
  const KeyedPhoto keyed = KeyPhoto(file.data(), *pixels, PhotoMapping::kByteMapping);
  EXPECT_EQ(keyed.pixels, (std::vector<uint8_t>{30, 20, 10, 254, 254, 30}));
}

// Stretched by the pixel nearest each face pixel's centre; key colour lets the face through;
// nothing outside the face.
TEST(LayKeyedPhoto, StretchesKeysAndClips) {
  KeyedPhoto photo;
  photo.width = 2;
  photo.height = 1;
  photo.pixels = {1, 2, 3, 254, 254, 254};
  struct Case {
    const char* name;
    PhotoPlacement placement;
    std::vector<uint8_t> expectedRow;  // 4 face pixels of 3 bytes, 0 where the face shows
  };
  const Case cases[] = {
      {"own size",
       {1, 0, PhotoSize::kOwnSize, PhotoMapping::kNone},
       {0, 0, 0, 1, 2, 3, 0, 0, 0, 0, 0, 0}},
      {"clipped at the right",
       {3, 0, PhotoSize::kOwnSize, PhotoMapping::kNone},
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3}},
      {"clipped at the left",
       {-1, 0, PhotoSize::kOwnSize, PhotoMapping::kNone},
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> face(4 * 3, 0);
    LayKeyedPhoto(photo, c.placement, face.data(), 4, 1, 12, 3);
    EXPECT_EQ(face, c.expectedRow);
  }
  // 102 pixels drawn at 117 (times 1.15): face pixel 58's centre lies on source pixel 51's left
  // edge, and GDI takes pixel 50 there.
  KeyedPhoto wide;
  wide.width = 102;
  wide.height = 1;
  for (int x = 0; x < 102; ++x) wide.pixels.insert(wide.pixels.end(), {uint8_t(x), 0, 0});
  std::vector<uint8_t> face(117 * 4, 0);
  LayKeyedPhoto(wide, {0, 0, PhotoSize::kScaled115, PhotoMapping::kNone}, face.data(), 117, 1,
                117 * 4, 4);
  EXPECT_EQ(face[0 * 4], 0);
  EXPECT_EQ(face[1 * 4], 1);
  EXPECT_EQ(face[58 * 4], 50);
  EXPECT_EQ(face[116 * 4], 101);
  EXPECT_EQ(face[3], 0) << "the fourth byte of each pixel is left alone";
}

// Bottom-up rows, as DIB sections keep them: the photo's top row lands on the face's top row.
TEST(LayKeyedPhoto, OntoRowsKeptBottomUp) {
  const uint8_t rows[2][3] = {{9, 9, 9}, {7, 7, 7}};  // in memory: bottom row first
  const KeyedPhoto photo = KeyPhotoRows(&rows[1][0], -3, 1, 2, PhotoMapping::kNone);
  EXPECT_EQ(photo.pixels, (std::vector<uint8_t>{7, 7, 7, 9, 9, 9}));
  std::vector<uint8_t> face(2 * 3, 0);  // bottom row first
  LayKeyedPhoto(photo, {0, 0, PhotoSize::kOwnSize, PhotoMapping::kNone}, &face[3], 1, 2, -3, 3);
  EXPECT_EQ(face, (std::vector<uint8_t>{9, 9, 9, 7, 7, 7}));
}

}  // namespace
