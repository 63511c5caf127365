// JPEG of the faces and the photo by libjpeg-turbo: what it writes decodes to the picture's size
// and colours, at the quality the caller asks for.
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
// libjpeg's header needs FILE declared first.
#include <jpeglib.h>

#include "SampleFaces.h"
#include "core/imaging/FaceImages.h"
#include "platform/FaceCanvas.h"

namespace idmod::test {
namespace {

struct Decoded {
  bool ok = false;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // top row first
};

struct JumpingErrors {
  jpeg_error_mgr manager;
  std::jmp_buf back;
};

// libjpeg's own decoder, into `rgb` sized beforehand from the header; a JPEG it cannot read fails
// the test that asks, not the process. Plain C state only between setjmp and longjmp.
bool DecodeInto(const std::vector<uint8_t>& jpeg, int& width, int& height, uint8_t* rgb,
                size_t capacity) {
  jpeg_decompress_struct codec;
  JumpingErrors errors;
  codec.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = [](j_common_ptr c) {
    std::longjmp(reinterpret_cast<JumpingErrors*>(c->err)->back, 1);
  };
  if (setjmp(errors.back) != 0) {
    jpeg_destroy_decompress(&codec);
    return false;
  }
  jpeg_create_decompress(&codec);
  jpeg_mem_src(&codec, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&codec, TRUE);
  codec.out_color_space = JCS_RGB;
  jpeg_start_decompress(&codec);
  width = static_cast<int>(codec.output_width);
  height = static_cast<int>(codec.output_height);
  const size_t rowBytes = static_cast<size_t>(width) * 3;
  const bool fits = rgb != nullptr && rowBytes * static_cast<size_t>(height) <= capacity;
  while (fits && codec.output_scanline < codec.output_height) {
    JSAMPROW row = rgb + static_cast<size_t>(codec.output_scanline) * rowBytes;
    jpeg_read_scanlines(&codec, &row, 1);
  }
  if (fits) jpeg_finish_decompress(&codec);
  jpeg_destroy_decompress(&codec);
  return fits;
}

Decoded DecodeJpeg(const std::vector<uint8_t>& jpeg) {
  Decoded decoded;
  if (jpeg.empty()) return decoded;
  // The header first, for the size of the pixels.
  if (!DecodeInto(jpeg, decoded.width, decoded.height, nullptr, 0) && decoded.width == 0) {
    return decoded;
  }
  decoded.rgb.resize(static_cast<size_t>(decoded.width) * decoded.height * 3);
  decoded.ok =
      DecodeInto(jpeg, decoded.width, decoded.height, decoded.rgb.data(), decoded.rgb.size());
  return decoded;
}

// The mean difference per colour byte between the bitmap's pixels and the decoded JPEG's.
double MeanDifference(const Pixels& pixels, const Decoded& decoded) {
  double total = 0;
  for (int y = 0; y < pixels.height(); ++y) {
    for (int x = 0; x < pixels.width(); ++x) {
      const Rgb p = pixels.at(x, y);
      const uint8_t* d = &decoded.rgb[(static_cast<size_t>(y) * decoded.width + x) * 3];
      total += std::abs(p.r - d[0]) + std::abs(p.g - d[1]) + std::abs(p.b - d[2]);
    }
  }
  return total / (3.0 * pixels.width() * pixels.height());
}

TEST(LinuxJpeg, EverySampleFaceAndPhotoDecodesToItsSizeAndColours) {
  for (const SampleCardFaces& sample : kSampleCardFaces) {
    const SampleCard card = ReadSampleCard(sample.card);
    const CardFaces faces = CardFacesFromRecord(*card.record, card.kind);
    std::vector<std::pair<std::string, std::vector<uint8_t>>> pictures = {
        {"front", DrawFaceBitmapFile(nullptr, faces, true, card.record->BMPData, kBMPDataSize)},
        {"back", DrawFaceBitmapFile(nullptr, faces, false, card.record->BMPData, kBMPDataSize)},
        {"photo", std::vector<uint8_t>(card.record->BMPData, card.record->BMPData + kBMPDataSize)},
    };
    for (const auto& [name, bitmap] : pictures) {
      SCOPED_TRACE(std::string(sample.card) + ", " + name);
      const Pixels pixels(bitmap);
      ASSERT_FALSE(pixels.empty());
      std::vector<uint8_t> jpeg;
      ASSERT_TRUE(EncodeJpeg(bitmap.data(), bitmap.size(), 100, jpeg));
      const Decoded decoded = DecodeJpeg(jpeg);
      ASSERT_TRUE(decoded.ok);
      EXPECT_EQ(decoded.width, pixels.width());
      EXPECT_EQ(decoded.height, pixels.height());
      // Rows upside down or red and blue swapped would be far off.
      EXPECT_LT(MeanDifference(pixels, decoded), 4.0);
    }
  }
}

TEST(LinuxJpeg, TheCallersQualityDecidesTheSize) {
  const SampleCard card = ReadSampleCard("resident");
  const CardFaces faces = CardFacesFromRecord(*card.record, card.kind);
  const std::vector<uint8_t> face =
      DrawFaceBitmapFile(nullptr, faces, true, card.record->BMPData, kBMPDataSize);
  std::vector<uint8_t> best, rough;
  ASSERT_TRUE(EncodeJpeg(face.data(), face.size(), 100, best));
  ASSERT_TRUE(EncodeJpeg(face.data(), face.size(), 30, rough));
  EXPECT_LT(rough.size() * 2, best.size());
  EXPECT_TRUE(DecodeJpeg(rough).ok);
}

TEST(LinuxJpeg, BytesThatAreNoBitmapOrAQualityOutOfRangeGiveNoJpeg) {
  const SampleCard card = ReadSampleCard("resident");
  const std::vector<uint8_t> photo(card.record->BMPData, card.record->BMPData + kBMPDataSize);
  std::vector<uint8_t> paletted = photo;
  paletted[28] = 8;
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    int quality;
  } cases[] = {
      {"nothing", {}, 100},
      {"not decoded", std::vector<uint8_t>(kBMPDataSize, 0), 100},
      {"8 bits per pixel", paletted, 100},
      {"pixels cut short", std::vector<uint8_t>(photo.begin(), photo.end() - 1), 100},
      {"quality 0", photo, 0},
      {"quality 101", photo, 101},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> jpeg = {1, 2, 3};
    EXPECT_FALSE(EncodeJpeg(c.bytes.data(), c.bytes.size(), c.quality, jpeg));
    EXPECT_TRUE(jpeg.empty());
  }
}

}  // namespace
}  // namespace idmod::test
