/*
 * Checks rebuilt JPEG headers against those stb_image_write produces. WriteJpeg encodes a
 * patterned picture in memory through the Append callback, and the start of the result is the
 * reference for BuildJpegHeaders. A second test gives AssembleJpeg a short made-up scan and checks
 * where each part lands.
 */
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "JpegHeaders.h"

namespace idmod::photo {
namespace {

// The writer hands over its output in pieces, so each call adds to the end of the vector that
// `context` points to.
void Append(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

std::vector<uint8_t> WriteJpeg(int width, int height, int quality) {
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 7 % 251);
  std::vector<uint8_t> jpeg;
  // EXPECT, because ASSERT can only be used in functions that return void.
  EXPECT_TRUE(stbi_write_jpg_to_func(Append, &jpeg, width, height, 3, rgb.data(), quality));
  return jpeg;
}

struct Size {
  int width;
  int height;
};

// The decoder only works if the headers it rebuilds are the writer's, byte for byte, for every
// quality and for the sampling change above quality 90.
TEST(JpegHeaders, MatchTheWriterForEveryQuality) {
  // 300 and 640 do not fit in one byte, so they exercise the high byte of the height and width
  // fields.
  const Size sizes[] = {{102, 126}, {1, 1}, {13, 300}, {640, 9}};
  for (const Size& size : sizes) {
    for (int quality = 1; quality <= 100; ++quality) {
      const std::vector<uint8_t> jpeg = WriteJpeg(size.width, size.height, quality);
      // Room for the headers and the two closing bytes keeps the reads below inside the file.
      ASSERT_GT(jpeg.size(), kJpegHeadersSize + 2);
      const auto headers = BuildJpegHeaders(quality, size.width, size.height);
      EXPECT_TRUE(std::equal(headers.begin(), headers.end(), jpeg.begin()))
          << size.width << "x" << size.height << " quality " << quality;
      EXPECT_EQ(jpeg[jpeg.size() - 2], 0xFF);
      EXPECT_EQ(jpeg[jpeg.size() - 1], 0xD9);
    }
  }
}

TEST(JpegHeaders, AssembleJpegPutsTheScanBetweenHeadersAndEndOfImage) {
  // 0xFF 0x00 is how a scan writes a data byte of 0xFF; the pair must come through unchanged.
  const uint8_t scan[] = {0x12, 0xFF, 0x00, 0x34};
  const std::vector<uint8_t> jpeg = AssembleJpeg(50, 102, 126, scan, sizeof scan);
  ASSERT_EQ(jpeg.size(), kJpegHeadersSize + sizeof scan + 2);
  const auto headers = BuildJpegHeaders(50, 102, 126);
  EXPECT_TRUE(std::equal(headers.begin(), headers.end(), jpeg.begin()));
  EXPECT_TRUE(std::equal(scan, scan + sizeof scan, jpeg.begin() + kJpegHeadersSize));
  EXPECT_EQ(jpeg[jpeg.size() - 2], 0xFF);
  EXPECT_EQ(jpeg[jpeg.size() - 1], 0xD9);
}

}  // namespace
}  // namespace idmod::photo
