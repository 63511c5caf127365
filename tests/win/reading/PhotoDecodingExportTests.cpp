// DecodeWltData with buffers one byte short of a guard page, which must stay armed. The rest of
// the photo decoding exports runs on every build from the export suite (tests/exports).
#include <gtest/gtest.h>

#include <algorithm>

#include "ExportsHost.h"
#include "GuardedBuffer.h"
#include "TestCards.h"

namespace idmod::exports {
namespace {

using DecodeExport = int(IDMOD_CALL*)(unsigned char* compressed, unsigned char* bitmap);

// The exact size matters: the refusal cases pass kBitmapSize - 1 and expect zero.
constexpr size_t kBitmapSize = 38862;
constexpr size_t kPhotoSize = 1024;

int Decode(const HostFolder& lib, unsigned char* compressed, unsigned char* bitmap) {
  return lib.Export<DecodeExport>("DecodeWltData")(compressed, bitmap);
}

void PutPhoto(test::GuardedBuffer& buffer, const Bytes& photo) {
  std::copy(photo.begin(), photo.begin() + std::min(photo.size(), buffer.Size()), buffer.Data());
}

struct DecodeRefusal {
  const char* label;
  size_t compressedRoom;
  size_t bitmapRoom;
  bool garbage;
  const char* photoDecoder;
  // What lies right after each buffer; a guard page must stay armed.
  DWORD beyond = PAGE_NOACCESS;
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
  test::GuardedBuffer compressed(c.compressedRoom, 0xCC, c.beyond);
  PutPhoto(compressed,
           c.garbage ? Bytes(kPhotoSize, 0x5A) : PhotoBlockOf(CardOfKind(Kind::kResident)));
  const Bytes before = compressed.Bytes();
  test::GuardedBuffer bitmap(c.bitmapRoom, 0xCC, c.beyond);
  EXPECT_EQ(0, Decode(*lib, compressed.Data(), bitmap.Data()));
  EXPECT_TRUE(bitmap.Untouched());
  EXPECT_EQ(before, compressed.Bytes());
  EXPECT_FALSE(fs::exists(TempWorkFile("zp.bmp")));
  EXPECT_EQ(c.beyond, compressed.BeyondProtection());
  EXPECT_EQ(c.beyond, bitmap.BeyondProtection());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeWltDataRefusal,
    ::testing::Values(
        DecodeRefusal{"BitmapOneByteShortOfAGuardPage", kPhotoSize, kBitmapSize - 1, false,
                      "WltRS", PAGE_READWRITE | PAGE_GUARD},
        DecodeRefusal{"CompressedOneByteShortOfAGuardPage", kPhotoSize - 1, kBitmapSize, false,
                      "WltRS", PAGE_READWRITE | PAGE_GUARD}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace idmod::exports
