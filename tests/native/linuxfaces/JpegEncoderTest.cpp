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
#include "core/imaging/CardImages.h"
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

// The faces' JPEGs come from the canvas's own rows (4 bytes a pixel), the photo's from its bitmap
// file's rows (3 bytes, bottom-up): both as the bitmap file's pixels encode.
TEST(LinuxJpeg, EverySampleFaceAndPhotoDecodesToItsSizeAndColours) {
  for (const SampleCardFaces& sample : kSampleCardFaces) {
    const SampleCard card = ReadSampleCard(sample.card);
    const CardFaces faces = CardFacesFromRecord(*card.record, card.kind);
    const FaceImage front =
        DrawFaceImage(nullptr, faces, true, card.record->BMPData, kBMPDataSize, 100);
    const FaceImage back =
        DrawFaceImage(nullptr, faces, false, card.record->BMPData, kBMPDataSize, 100);
    const std::vector<uint8_t> photo(card.record->BMPData, card.record->BMPData + kBMPDataSize);
    std::vector<uint8_t> photoJpeg;
    ASSERT_TRUE(EncodeJpeg(BitmapFileRows(photo.data(), photo.size()), 100, photoJpeg));
    const struct {
      const char* name;
      const std::vector<uint8_t>& bitmap;
      const std::vector<uint8_t>& jpeg;
    } pictures[] = {{"front", front.bitmap, front.jpeg},
                    {"back", back.bitmap, back.jpeg},
                    {"photo", photo, photoJpeg}};
    for (const auto& [name, bitmap, jpeg] : pictures) {
      SCOPED_TRACE(std::string(sample.card) + ", " + name);
      const Pixels pixels(bitmap);
      ASSERT_FALSE(pixels.empty());
      std::vector<uint8_t> fromFile;
      ASSERT_TRUE(EncodeJpeg(BitmapFileRows(bitmap.data(), bitmap.size()), 100, fromFile));
      EXPECT_TRUE(jpeg == fromFile) << "the same JPEG bytes as from the bitmap file's rows";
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
  ASSERT_TRUE(EncodeJpeg(BitmapFileRows(face.data(), face.size()), 100, best));
  ASSERT_TRUE(EncodeJpeg(BitmapFileRows(face.data(), face.size()), 30, rough));
  EXPECT_LT(rough.size() * 2, best.size());
  EXPECT_TRUE(DecodeJpeg(rough).ok);
}

TEST(LinuxJpeg, BytesThatAreNoBitmapRowsThatAreNoneOrAQualityOutOfRangeGiveNoJpeg) {
  const SampleCard card = ReadSampleCard("resident");
  std::vector<uint8_t> photo(card.record->BMPData, card.record->BMPData + kBMPDataSize);
  std::vector<uint8_t> paletted = photo;
  paletted[28] = 8;
  const std::vector<uint8_t> notDecoded(kBMPDataSize, 0);
  const std::vector<uint8_t> cut(photo.begin(), photo.end() - 1);
  const FaceRows rows = BitmapFileRows(photo.data(), photo.size());
  FaceRows twoBytes = rows;
  twoBytes.bytesPerPixel = 2;
  FaceRows noWidth = rows;
  noWidth.width = 0;
  const struct {
    const char* name;
    FaceRows rows;
    int quality;
  } cases[] = {
      {"nothing", BitmapFileRows(nullptr, 0), 100},
      {"not decoded", BitmapFileRows(notDecoded.data(), notDecoded.size()), 100},
      {"8 bits per pixel", BitmapFileRows(paletted.data(), paletted.size()), 100},
      {"pixels cut short", BitmapFileRows(cut.data(), cut.size()), 100},
      {"2 bytes a pixel", twoBytes, 100},
      {"no width", noWidth, 100},
      {"quality 0", rows, 0},
      {"quality 101", rows, 101},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> jpeg = {1, 2, 3};
    EXPECT_FALSE(EncodeJpeg(c.rows, c.quality, jpeg));
    EXPECT_TRUE(jpeg.empty());
  }
}

}  // namespace
}  // namespace idmod::test
