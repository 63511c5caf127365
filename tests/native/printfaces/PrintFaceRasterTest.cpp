#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/faces/PrintFaceRaster.h"

namespace idmod {
namespace {

std::vector<uint8_t> TemplateFile(const char* name) {
  std::ifstream in(std::string(IDMOD_PRINT_TEMPLATES_DIR) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Canvas {
  int width;
  int height;
  std::vector<uint8_t> bytes;
  Canvas(int w, int h, uint8_t fill)
      : width(w), height(h), bytes(static_cast<size_t>(w) * h * 4, fill) {}
  FaceRows Rows() { return {bytes.data(), static_cast<ptrdiff_t>(width) * 4, width, height, 4}; }
  const uint8_t* At(int x, int y) const {
    return bytes.data() + (static_cast<size_t>(y) * width + x) * 4;
  }
  double Mean(int channel) const {
    double sum = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) sum += At(x, y)[channel];
    }
    return sum / (static_cast<double>(width) * height);
  }
};

// Shrinking averages areas and enlarging interpolates: either way the picture's mean colour
// stays, and the card's light background stays at its corners' inner side.
TEST(ScalePrintTemplate, KeepsTheTemplatesColoursAtEverySize) {
  const std::vector<uint8_t> jpeg = TemplateFile("ResidentFront.jpg");
  ASSERT_GT(jpeg.size(), 1000u);
  Canvas own(1011, 638, 0);
  ASSERT_TRUE(ScalePrintTemplate(jpeg.data(), jpeg.size(), own.Rows()));
  for (const PrintSize size : {PrintFaceSize(150), PrintFaceSize(217), PrintFaceSize(600)}) {
    Canvas scaled(size.width, size.height, 0);
    ASSERT_TRUE(ScalePrintTemplate(jpeg.data(), jpeg.size(), scaled.Rows())) << size.width;
    for (int channel = 0; channel < 3; ++channel) {
      EXPECT_NEAR(own.Mean(channel), scaled.Mean(channel), 1.0) << size.width << " " << channel;
    }
    const uint8_t* inside = scaled.At(size.width / 2, size.height * 9 / 10);
    const uint8_t* ownInside = own.At(505, 574);
    for (int channel = 0; channel < 3; ++channel) {
      EXPECT_NEAR(ownInside[channel], inside[channel], 24) << size.width;
    }
  }
}

TEST(ScalePrintTemplate, RefusesBytesThatAreNoJpegAndLeavesTheRows) {
  const std::vector<uint8_t> bytes(4096, 0x42);
  Canvas canvas(20, 10, 7);
  EXPECT_FALSE(ScalePrintTemplate(bytes.data(), bytes.size(), canvas.Rows()));
  EXPECT_FALSE(ScalePrintTemplate(nullptr, 0, canvas.Rows()));
  for (uint8_t b : canvas.bytes) ASSERT_EQ(7, b);
}

KeyedPhoto Photo(int width, int height, const std::vector<std::vector<uint8_t>>& colours) {
  KeyedPhoto photo;
  photo.width = width;
  photo.height = height;
  for (int i = 0; i < width * height; ++i) {
    const auto& c = colours[static_cast<size_t>(i) % colours.size()];
    photo.pixels.insert(photo.pixels.end(), c.begin(), c.end());
  }
  return photo;
}

TEST(LayPrintPhoto, CoversItsBoxLetsTheKeyShowThroughAndStaysOnTheFace) {
  // Left half dark blue, right half the key colour.
  KeyedPhoto photo;
  photo.width = 4;
  photo.height = 4;
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      const std::vector<uint8_t> c =
          x < 2 ? std::vector<uint8_t>{200, 10, 10}
                : std::vector<uint8_t>{kKeyColourBlue, kKeyColourGreen, kKeyColourRed};
      photo.pixels.insert(photo.pixels.end(), c.begin(), c.end());
    }
  }
  Canvas face(40, 30, 100);
  LayPrintPhoto(photo, {10, 5, 16, 16}, face.Rows());
  EXPECT_EQ(200, face.At(11, 10)[0]);
  EXPECT_EQ(10, face.At(11, 10)[2]);
  EXPECT_EQ(100, face.At(24, 10)[0]) << "the key lets the face show";
  EXPECT_EQ(100, face.At(9, 10)[0]) << "left of the box";
  EXPECT_EQ(100, face.At(11, 21)[0]) << "below the box";
  EXPECT_EQ(100, face.At(11, 4)[0]) << "above the box";
  // A box running off the face draws only what lies on it.
  Canvas small(8, 8, 50);
  const std::vector<uint8_t> before = small.bytes;
  LayPrintPhoto(Photo(2, 2, {{1, 2, 3}}), {4, 4, 10, 10}, small.Rows());
  EXPECT_EQ(1, small.At(7, 7)[0]);
  EXPECT_EQ(50, small.At(3, 3)[0]);
  EXPECT_EQ(before.size(), small.bytes.size());
}

TEST(PrintBitmapFile, IsBottomUpAndSaysItsResolution) {
  Canvas canvas(3, 2, 0);
  canvas.bytes[0] = 11;                    // top left, blue
  canvas.bytes[(1 * 3 + 2) * 4 + 2] = 99;  // bottom right, red
  const std::vector<uint8_t> file = PrintBitmapFile(canvas.Rows(), 300);
  ASSERT_EQ(54u + 12u * 2, file.size());
  EXPECT_EQ('B', file[0]);
  EXPECT_EQ(3, file[18]);
  EXPECT_EQ(2, file[22]);
  EXPECT_EQ(24, file[28]);
  const uint32_t perMetre = file[38] | file[39] << 8 | file[40] << 16 | file[41] << 24;
  EXPECT_EQ(11811u, perMetre);
  EXPECT_EQ(99, file[54 + 2 * 3 + 2]) << "the bottom row comes first";
  EXPECT_EQ(11, file[54 + 12]) << "the top row last";
}

TEST(SetJpegResolution, WritesTheJfifDensityOnly) {
  std::vector<uint8_t> jfif = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F',
                               0,    1,    1,    0,    0, 1,  0,   1,   0,   0};
  SetJpegResolution(jfif, 600);
  EXPECT_EQ(1, jfif[13]);
  EXPECT_EQ(600, jfif[14] << 8 | jfif[15]);
  EXPECT_EQ(600, jfif[16] << 8 | jfif[17]);
  std::vector<uint8_t> exif = {0xFF, 0xD8, 0xFF, 0xE1, 0, 16, 'E', 'x', 'i',
                               'f',  0,    0,    0,    0, 0,  0,   0,   0};
  const std::vector<uint8_t> before = exif;
  SetJpegResolution(exif, 600);
  EXPECT_EQ(before, exif);
}

}  // namespace
}  // namespace idmod
