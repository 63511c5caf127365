// The photo decoding exports: DecodeWltData, which needs no port and no card,
// and GetWltData, the compressed photo of the current card.
#include <gtest/gtest.h>

#include <algorithm>

#include "CardExports.h"
#include "ExportsHost.h"
#include "TestCards.h"

namespace idmod::exports {
namespace {

using DecodeExport = int(IDMOD_CALL*)(unsigned char* compressed, unsigned char* bitmap);

constexpr size_t kBitmapSize = 38862;
constexpr size_t kPhotoSize = 1024;

int Decode(const HostFolder& lib, unsigned char* compressed, unsigned char* bitmap) {
  return lib.Export<DecodeExport>("DecodeWltData")(compressed, bitmap);
}

void PutPhoto(EdgeBuffer& buffer, const Bytes& photo) {
  std::copy(photo.begin(), photo.begin() + std::min(photo.size(), buffer.Size()), buffer.Data());
}

TEST(DecodeWltData, DecodesWithoutAPortAndLeavesTheSameBitmapInTheTempFolder) {
  const TestCard& card = CardOfKind(Kind::kForeignOld);
  auto reading = LoadedFolder();
  ASSERT_EQ(1, ReadCard(*reading, FixtureBytes(card), 3));
  const Bytes readBitmap = CallBufferExport(*reading, "GetBMPData").Delivered();

  auto lib = LoadedFolder(HostSetup(), false);
  RemoveFile(TempWorkFile("zp.bmp"));
  EdgeBuffer compressed(kPhotoSize);
  PutPhoto(compressed, PhotoBlockOf(card));
  EdgeBuffer bitmap(kBitmapSize);
  ASSERT_EQ(1, Decode(*lib, compressed.Data(), bitmap.Data()));
  EXPECT_EQ(readBitmap, bitmap.Bytes());
  EXPECT_EQ(readBitmap, ReadFileBytes(TempWorkFile("zp.bmp")));
  EXPECT_EQ(PhotoBlockOf(card), compressed.Bytes());
}

struct DecodeRefusal {
  const char* label;
  size_t compressedRoom;
  size_t bitmapRoom;
  bool garbage;
  const char* photoDecoder;
};

void PrintTo(const DecodeRefusal& c, std::ostream* os) { *os << c.label; }

class DecodeWltDataRefusal : public ::testing::TestWithParam<DecodeRefusal> {};

// Buffers too small are refused before the decoder is called, which would
// otherwise leave its bitmap in the temp work folder.
TEST_P(DecodeWltDataRefusal, GivesZeroWithoutABitmap) {
  const DecodeRefusal& c = GetParam();
  HostSetup setup;
  setup.photoDecoder = c.photoDecoder;
  auto lib = LoadedFolder(setup, false);
  RemoveFile(TempWorkFile("zp.bmp"));
  EdgeBuffer compressed(c.compressedRoom);
  PutPhoto(compressed,
           c.garbage ? Bytes(kPhotoSize, 0x5A) : PhotoBlockOf(CardOfKind(Kind::kResident)));
  const Bytes before = compressed.Bytes();
  EdgeBuffer bitmap(c.bitmapRoom);
  EXPECT_EQ(0, Decode(*lib, compressed.Data(), bitmap.Data()));
  EXPECT_TRUE(bitmap.Untouched());
  EXPECT_EQ(before, compressed.Bytes());
  EXPECT_FALSE(fs::exists(TempWorkFile("zp.bmp")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeWltDataRefusal,
    ::testing::Values(
        DecodeRefusal{"BitmapOneByteShort", kPhotoSize, kBitmapSize - 1, false, "WltRS"},
        DecodeRefusal{"CompressedOneByteShort", kPhotoSize - 1, kBitmapSize, false, "WltRS"},
        DecodeRefusal{"GarbagePhoto", kPhotoSize, kBitmapSize, true, "WltRS"},
        DecodeRefusal{"DecoderWithoutGetBmp", kPhotoSize, kBitmapSize, false,
                      "WltRS-unpack-only"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(DecodeWltData, NullPointersGiveZero) {
  auto lib = LoadedFolder(HostSetup(), false);
  Bytes photo = PhotoBlockOf(CardOfKind(Kind::kResident));
  Bytes bitmap(kBitmapSize, 0xCC);
  EXPECT_EQ(0, Decode(*lib, nullptr, bitmap.data()));
  EXPECT_EQ(0, Decode(*lib, photo.data(), nullptr));
  EXPECT_EQ(Bytes(kBitmapSize, 0xCC), bitmap);
}

TEST(GetWltData, DeliversTheCardsPhotoBlockAndLeavesTheSize) {
  auto lib = LoadedFolder();
  Reply before = CallBufferExport(*lib, "GetWltData", 2000);
  EXPECT_EQ(0, before.result);
  EXPECT_TRUE(before.UntouchedFrom(0));

  const TestCard& card = CardOfKind(Kind::kPermit);
  ASSERT_EQ(1, ReadCard(*lib, FixtureBytes(card), 3));
  Reply after = CallBufferExport(*lib, "GetWltData", 2000);
  ASSERT_EQ(1, after.result);
  EXPECT_EQ(2000, after.size);
  EXPECT_EQ(PhotoBlockOf(card), Bytes(after.buffer.begin(), after.buffer.begin() + kPhotoSize));
  EXPECT_TRUE(after.UntouchedFrom(kPhotoSize));
}

}  // namespace
}  // namespace idmod::exports
