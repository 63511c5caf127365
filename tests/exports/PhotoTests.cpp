// The holder's photo after a read: the bitmap file, its JPEG form, and the
// Base64 texts of both; and what a photo that does not decode leaves.
#include <gtest/gtest.h>

#include <set>

#include "Base64Decoding.h"
#include "CardExports.h"
#include "ExportsHost.h"
#include "TestCards.h"

namespace idmod::exports {
namespace {

constexpr int kBitmapSize = 38862;

uint32_t U32(const Bytes& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t U16(const Bytes& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

// The Base64 text of a "U" accessor as 8-bit text; non-ASCII characters make
// the text invalid.
std::string NarrowBase64(const Reply& wide) {
  std::string text;
  for (int i = 0; i + 3 < wide.size; i += 2) {
    const uint16_t c = U16(wide.buffer, size_t(i));
    text.push_back(c < 0x80 ? char(c) : '!');
  }
  return text;
}

size_t Base64Length(size_t bytes) { return (bytes + 2) / 3 * 4; }

class Photo : public SharedFolder<Photo, ::testing::TestWithParam<TestCard>> {
 protected:
  void SetUp() override { ASSERT_EQ(1, ReadCard(*lib_, FixtureBytes(GetParam()), 3)); }
};

TEST_P(Photo, BitmapIsA102By126TwentyFourBitFile) {
  Reply bmp = CallBufferExport(*lib_, "GetBMPData");
  ASSERT_EQ(1, bmp.result);
  ASSERT_EQ(kBitmapSize, bmp.size);
  const Bytes file = bmp.Delivered();
  EXPECT_EQ('B', file[0]);
  EXPECT_EQ('M', file[1]);
  EXPECT_EQ(uint32_t(kBitmapSize), U32(file, 2));
  EXPECT_EQ(54u, U32(file, 10));
  EXPECT_EQ(40u, U32(file, 14));
  EXPECT_EQ(102u, U32(file, 18));
  EXPECT_EQ(126u, U32(file, 22));
  EXPECT_EQ(1, U16(file, 26));
  EXPECT_EQ(24, U16(file, 28));
  EXPECT_EQ(0u, U32(file, 30));
  // A portrait, not a blank: many different colour values.
  std::set<uint8_t> values(file.begin() + 54, file.end());
  EXPECT_GT(values.size(), 64u);
  EXPECT_TRUE(bmp.UntouchedFrom(kBitmapSize));
}

TEST_P(Photo, JpegIsOneWholeFileAndTheSizeIsItsLength) {
  Reply jpeg = CallBufferExport(*lib_, "GetJpgData");
  ASSERT_EQ(1, jpeg.result);
  ASSERT_GT(jpeg.size, 200);
  EXPECT_LE(jpeg.size, kBitmapSize);
  const Bytes bytes = jpeg.Delivered();
  EXPECT_EQ(0xFF, bytes[0]);
  EXPECT_EQ(0xD8, bytes[1]);
  EXPECT_EQ(0xFF, bytes[bytes.size() - 2]);
  EXPECT_EQ(0xD9, bytes[bytes.size() - 1]);
  EXPECT_TRUE(jpeg.UntouchedFrom(size_t(jpeg.size)));
}

TEST_P(Photo, Base64TextsDecodeToTheJpegAndTheBitmap) {
  const Bytes jpeg = CallBufferExport(*lib_, "GetJpgData").Delivered();
  const Bytes bitmap = CallBufferExport(*lib_, "GetBMPData").Delivered();
  struct Case {
    const char* ansi;
    const char* wide;
    const Bytes& decoded;
  };
  for (const Case& c : {Case{"Getbase64JpgData", "Getbase64JpgDataU", jpeg},
                        Case{"Getbase64BMPData", "Getbase64BMPDataU", bitmap}}) {
    Reply ansi = CallBufferExport(*lib_, c.ansi);
    ASSERT_EQ(1, ansi.result) << c.ansi;
    const std::string text = EightBitText(ansi);
    EXPECT_EQ(Base64Length(c.decoded.size()), text.size()) << c.ansi;
    EXPECT_EQ(0, ansi.buffer[text.size()]) << c.ansi;
    EXPECT_EQ(std::optional<Bytes>(c.decoded), DecodeBase64(text)) << c.ansi;

    Reply wide = CallBufferExport(*lib_, c.wide);
    ASSERT_EQ(1, wide.result) << c.wide;
    EXPECT_EQ(int(2 * text.size() + 2), wide.size) << c.wide;
    EXPECT_EQ(text, NarrowBase64(wide)) << c.wide;
    EXPECT_EQ(0, U16(wide.buffer, 2 * text.size())) << c.wide;
  }
  EXPECT_EQ(51816u, Base64Length(bitmap.size()));
}

INSTANTIATE_TEST_SUITE_P(Cards, Photo, ::testing::ValuesIn(CardsOfEveryKind()),
                         [](const auto& info) { return info.param.label; });

struct UndecodablePhoto {
  const char* label;
  const char* photoDecoder;
  bool garbageBlock;
};

void PrintTo(const UndecodablePhoto& c, std::ostream* os) { *os << c.label; }

class PhotoThatDoesNotDecode : public ::testing::TestWithParam<UndecodablePhoto> {};

// The read still succeeds, with an empty bitmap and no JPEG, and nothing of
// the photo of a card read before it.
TEST_P(PhotoThatDoesNotDecode, LeavesZeroBitmapNoJpegAndOneSpaceTexts) {
  HostSetup setup;
  setup.photoDecoder = GetParam().photoDecoder;
  auto lib = LoadedFolder(setup);
  const TestCard& card = CardOfKind(Kind::kResident);
  if (GetParam().garbageBlock) {
    ASSERT_EQ(1, ReadCard(*lib, FixtureBytes(card), 4));
    ASSERT_EQ(1, CallBufferExport(*lib, "GetJpgData").result);
  }
  RemoveFile(TempWorkFile("zp.bmp"));
  const Bytes fixture =
      GetParam().garbageBlock ? FixtureWithGarbagePhoto(card) : FixtureBytes(card);
  ASSERT_EQ(1, ReadCard(*lib, fixture, 4));

  const Bytes zeros(kBitmapSize, 0);
  Reply bmp = CallBufferExport(*lib, "GetBMPData");
  ASSERT_EQ(1, bmp.result);
  EXPECT_EQ(zeros, bmp.Delivered());
  Reply jpeg = CallBufferExport(*lib, "GetJpgData");
  EXPECT_EQ(0, jpeg.result);
  EXPECT_EQ(kGenerous, jpeg.size);
  EXPECT_TRUE(jpeg.UntouchedFrom(0));
  for (const char* name : {"Getbase64BMPData", "Getbase64JpgData"}) {
    EXPECT_EQ(EightBitDelivery(u" "), CallBufferExport(*lib, name).Delivered()) << name;
    const std::string wide = std::string(name) + "U";
    EXPECT_EQ(WideDelivery(u" "), CallBufferExport(*lib, wide).Delivered()) << wide;
  }
  EXPECT_EQ(zeros, ReadFileBytes(lib->File("zp.bmp")));
  EXPECT_FALSE(fs::exists(TempWorkFile("zp.bmp")));
  ExpectFieldsDelivered(*lib, card);
}

INSTANTIATE_TEST_SUITE_P(Cases, PhotoThatDoesNotDecode,
                         ::testing::Values(UndecodablePhoto{"GarbageBlock", "WltRS", true},
                                           UndecodablePhoto{"DecoderWithoutGetBmp",
                                                            "WltRS-unpack-only", false}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace idmod::exports
