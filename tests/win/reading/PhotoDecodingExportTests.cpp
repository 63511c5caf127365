// The photo decoding exports: DecodeWltData, which needs no port and no card,
// and GetWltData, the compressed photo of the current card.
#include <gtest/gtest.h>

#include <algorithm>

#include "AccessorCalls.h"
#include "GuardedBuffer.h"
#include "ReaderFolder.h"
#include "ScratchTemp.h"
#include "TestCards.h"

namespace idmod::test {
namespace {

using DecodeExport = int(__stdcall*)(unsigned char* compressed, unsigned char* bitmap);

// The exact size matters: the refusal cases pass kBitmapSize - 1 and expect zero.
constexpr size_t kBitmapSize = 38862;
constexpr size_t kPhotoSize = 1024;

int Decode(const LibraryFolder& lib, unsigned char* compressed, unsigned char* bitmap) {
  return lib.Export<DecodeExport>("DecodeWltData")(compressed, bitmap);
}

// Copies no more than the buffer holds. With a room of 1023 bytes, the first 1023 of a 1024-byte
// photo are placed and the page behind stays untouched.
void PutPhoto(GuardedBuffer& buffer, const Bytes& photo) {
  std::copy(photo.begin(), photo.begin() + std::min(photo.size(), buffer.Size()), buffer.Data());
}

TEST(DecodeWltData, DecodesWithoutAPortAndLeavesTheSameBitmapInTheTempFolder) {
  const TestCard& card = CardOfKind(Kind::kForeignOld);
  // This first folder has a port and supplies the reference bitmap through an ordinary read; the
  // second folder below must reach the same bytes by decoding alone.
  auto reading = LoadedFolder();
  ASSERT_EQ(1, ReadCard(*reading, FixtureBytes(card), 3));
  const Bytes readBitmap = CallBufferExport(*reading, "GetBMPData").Delivered();

  auto lib = LoadedFolder(FolderSetup(), false);
  // The reading above may have left a bitmap of the same name. Deleting it first means the file
  // compared below can come only from this Decode call.
  DeleteFileW(TempWorkFile(L"zp.bmp").c_str());
  GuardedBuffer compressed(kPhotoSize);
  PutPhoto(compressed, PhotoBlockOf(card));
  GuardedBuffer bitmap(kBitmapSize);
  ASSERT_EQ(1, Decode(*lib, compressed.Data(), bitmap.Data()));
  EXPECT_EQ(readBitmap, bitmap.Bytes());
  EXPECT_EQ(readBitmap, ReadFileBytes(TempWorkFile(L"zp.bmp")));
  // The compressed input must come back unchanged, as the decoder is handed the host's own buffer.
  EXPECT_EQ(PhotoBlockOf(card), compressed.Bytes());
}

// One refused call: the room of each buffer, whether the photo is garbage, and which decoder
// library the folder gets. The flags are independent, so each case spoils one condition and keeps
// the rest valid.
struct DecodeRefusal {
  const char* label;
  size_t compressedRoom;
  size_t bitmapRoom;
  bool garbage;
  const wchar_t* photoLibrary;
  // What lies right after each buffer; a guard page must stay armed.
  DWORD beyond = PAGE_NOACCESS;
};

void PrintTo(const DecodeRefusal& c, std::ostream* os) { *os << c.label; }

class DecodeWltDataRefusal : public ::testing::TestWithParam<DecodeRefusal> {};

// Buffers too small are refused before the decoder is called, which would
// otherwise leave its bitmap in the temp work folder.
TEST_P(DecodeWltDataRefusal, GivesZeroWithoutABitmap) {
  const DecodeRefusal& c = GetParam();
  FolderSetup setup;
  setup.photoLibrary = c.photoLibrary;
  auto lib = LoadedFolder(setup, false);
  // Clears any bitmap from an earlier test, or the check that no file exists would fail for the
  // wrong reason.
  DeleteFileW(TempWorkFile(L"zp.bmp").c_str());
  GuardedBuffer compressed(c.compressedRoom, 0xCC, c.beyond);
  PutPhoto(compressed,
           c.garbage ? Bytes(kPhotoSize, 0x5A) : PhotoBlockOf(CardOfKind(Kind::kResident)));
  // Taken after the photo is placed, so the later comparison covers the input as the export saw
  // it.
  const Bytes before = compressed.Bytes();
  GuardedBuffer bitmap(c.bitmapRoom, 0xCC, c.beyond);
  EXPECT_EQ(0, Decode(*lib, compressed.Data(), bitmap.Data()));
  EXPECT_TRUE(bitmap.Untouched());
  EXPECT_EQ(before, compressed.Bytes());
  EXPECT_FALSE(FileExists(TempWorkFile(L"zp.bmp")));
  // Touching a PAGE_GUARD page clears its guard bit. An unchanged protection therefore shows that
  // the page was not even probed, which an exception swallowed inside the library would otherwise
  // hide.
  EXPECT_EQ(c.beyond, compressed.BeyondProtection());
  EXPECT_EQ(c.beyond, bitmap.BeyondProtection());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeWltDataRefusal,
    ::testing::Values(
        DecodeRefusal{"BitmapOneByteShort", kPhotoSize, kBitmapSize - 1, false, L"WltRS.dll"},
        DecodeRefusal{"CompressedOneByteShort", kPhotoSize - 1, kBitmapSize, false, L"WltRS.dll"},
        DecodeRefusal{"BitmapOneByteShortOfAGuardPage", kPhotoSize, kBitmapSize - 1, false,
                      L"WltRS.dll", PAGE_READWRITE | PAGE_GUARD},
        DecodeRefusal{"CompressedOneByteShortOfAGuardPage", kPhotoSize - 1, kBitmapSize, false,
                      L"WltRS.dll", PAGE_READWRITE | PAGE_GUARD},
        DecodeRefusal{"GarbagePhoto", kPhotoSize, kBitmapSize, true, L"WltRS.dll"},
        DecodeRefusal{"DecoderWithoutGetBmp", kPhotoSize, kBitmapSize, false,
                      L"WltRS-unpack-only.dll"}),
    [](const auto& info) { return std::string(info.param.label); });

// Each pointer is null in turn while the other is valid, so both checks are exercised; the 0xCC
// fill shows that the bitmap was not written in the first call.
TEST(DecodeWltData, NullPointersGiveZero) {
  auto lib = LoadedFolder(FolderSetup(), false);
  Bytes photo = PhotoBlockOf(CardOfKind(Kind::kResident));
  Bytes bitmap(kBitmapSize, 0xCC);
  EXPECT_EQ(0, Decode(*lib, nullptr, bitmap.data()));
  EXPECT_EQ(0, Decode(*lib, photo.data(), nullptr));
  EXPECT_EQ(Bytes(kBitmapSize, 0xCC), bitmap);
}

TEST(GetWltData, DeliversTheCardsPhotoBlockAndLeavesTheSize) {
  auto lib = LoadedFolder();
  // Before any read there is no photo to give: the result is 0 and the buffer keeps its fill from
  // the first byte.
  Reply before = CallBufferExport(*lib, "GetWltData", 2000);
  EXPECT_EQ(0, before.result);
  EXPECT_TRUE(before.UntouchedFrom(0));

  const TestCard& card = CardOfKind(Kind::kPermit);
  ASSERT_EQ(1, ReadCard(*lib, FixtureBytes(card), 3));
  Reply after = CallBufferExport(*lib, "GetWltData", 2000);
  ASSERT_EQ(1, after.result);
  // The size stays at the 2000 passed in and does not become 1024, so a host can't learn the
  // photo's length from it. The fill from byte 1024 on must survive too.
  EXPECT_EQ(2000, after.size);
  EXPECT_EQ(PhotoBlockOf(card), Bytes(after.buffer.begin(), after.buffer.begin() + kPhotoSize));
  EXPECT_TRUE(after.UntouchedFrom(kPhotoSize));
}

}  // namespace
}  // namespace idmod::test
