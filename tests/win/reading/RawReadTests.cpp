// RDK_Read_SDT: the card's raw blocks straight into the host's buffers and
// its photo into a bitmap file the host names, leaving the current card alone.
#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>

#include "AccessorCalls.h"
#include "GuardedBuffer.h"
#include "HostPages.h"
#include "ReaderFolder.h"
#include "ScratchTemp.h"
#include "TestCards.h"

namespace idmod::test {
namespace {

using RawReadExport = int(__stdcall*)(const char* path, unsigned char* text, int* textSize,
                                      unsigned char* fingerprint, int* fingerprintSize);
using DecodeExport = int(__stdcall*)(unsigned char* compressed, unsigned char* bitmap);

constexpr int kBitmapSize = 38862;

// Host buffers for one raw read: each ends at a guard page, and its declared
// size may differ from the room it really has.
struct RawBuffers {
  RawBuffers(size_t textRoom, int textDeclared, size_t fingerprintRoom, int fingerprintDeclared)
      : text(textRoom, 0xEE),
        fingerprint(fingerprintRoom, 0xEE),
        textSize(textDeclared),
        fingerprintSize(fingerprintDeclared) {}
  GuardedBuffer text;
  GuardedBuffer fingerprint;
  int textSize;
  int fingerprintSize;
};

int RawRead(const LibraryFolder& lib, const std::string& path, RawBuffers& b) {
  return lib.Export<RawReadExport>("RDK_Read_SDT")(path.c_str(), b.text.Data(), &b.textSize,
                                                   b.fingerprint.Data(), &b.fingerprintSize);
}

std::string Ansi(const std::wstring& path) { return ToGbk(path); }

Bytes Decoded(const LibraryFolder& lib, const TestCard& card) {
  Bytes photo = PhotoBlockOf(card);
  Bytes bitmap(kBitmapSize, 0);
  if (lib.Export<DecodeExport>("DecodeWltData")(photo.data(), bitmap.data()) != 1) return Bytes();
  return bitmap;
}

struct UnusableBuffers {
  const char* label;
  size_t textRoom;
  int textDeclared;
  size_t fingerprintRoom;
  int fingerprintDeclared;
};

void PrintTo(const UnusableBuffers& c, std::ostream* os) { *os << c.label; }

class RawReadWithUnusableBuffers : public ::testing::TestWithParam<UnusableBuffers> {};

// The buffer check comes first: -4 with no module, with no port, and with a
// port and a card on the reader, and the reader is never asked.
TEST_P(RawReadWithUnusableBuffers, ReturnsMinusFourBeforeAnythingElse) {
  const UnusableBuffers& c = GetParam();
  FolderSetup noModule;
  noModule.usbLibrary.clear();
  struct Setting {
    const FolderSetup setup;
    bool openPort;
  };
  for (const Setting& setting :
       {Setting{noModule, false}, Setting{FolderSetup(), false}, Setting{FolderSetup(), true}}) {
    auto lib = LoadedFolder(setting.setup, setting.openPort);
    lib->PutCard(FixtureBytes(CardOfKind(Kind::kResident)));
    lib->ClearCalls();
    RawBuffers b(c.textRoom, c.textDeclared, c.fingerprintRoom, c.fingerprintDeclared);
    const std::wstring bitmap = lib->File(L"raw.bmp");
    EXPECT_EQ(-4, RawRead(*lib, Ansi(bitmap), b)) << setting.openPort;
    EXPECT_TRUE(b.text.Untouched());
    EXPECT_TRUE(b.fingerprint.Untouched());
    EXPECT_EQ(c.textDeclared, b.textSize);
    EXPECT_EQ(c.fingerprintDeclared, b.fingerprintSize);
    EXPECT_FALSE(FileExists(bitmap));
    EXPECT_TRUE(lib->CallsTo("SDT_ReadBaseFPMsg").empty());
    EXPECT_TRUE(lib->CallsTo("SDT_ReadBaseMsg").empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RawReadWithUnusableBuffers,
    ::testing::Values(UnusableBuffers{"TextSize255", 256, 255, 1024, 1024},
                      UnusableBuffers{"FingerprintSize1023", 256, 256, 1024, 1023},
                      UnusableBuffers{"TextRoomShortOfItsSize", 256, 257, 1024, 1024},
                      UnusableBuffers{"FingerprintRoomShortOfItsSize", 256, 256, 1024, 1025},
                      UnusableBuffers{"NegativeTextSize", 256, -1, 1024, 1024}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(RawRead, NullBuffersAndSizesGiveMinusFour) {
  auto lib = LoadedFolder();
  auto rawRead = lib->Export<RawReadExport>("RDK_Read_SDT");
  Bytes text(256), fingerprint(1024);
  int textSize = 256, fingerprintSize = 1024;
  const std::string path = Ansi(lib->File(L"raw.bmp"));
  EXPECT_EQ(-4, rawRead(path.c_str(), nullptr, &textSize, fingerprint.data(), &fingerprintSize));
  EXPECT_EQ(-4, rawRead(path.c_str(), text.data(), nullptr, fingerprint.data(), &fingerprintSize));
  EXPECT_EQ(-4, rawRead(path.c_str(), text.data(), &textSize, nullptr, &fingerprintSize));
  EXPECT_EQ(-4, rawRead(path.c_str(), text.data(), &textSize, fingerprint.data(), nullptr));
  EXPECT_FALSE(FileExists(lib->File(L"raw.bmp")));
}

// The size ints are only read: one on a read-only page serves, one that runs
// into a guard page gives -4 with the page still armed and the reader unasked.
TEST(RawRead, SizeIntsAreReadWithoutTouchingTheirPages) {
  auto lib = LoadedFolder();
  auto rawRead = lib->Export<RawReadExport>("RDK_Read_SDT");
  lib->PutCard(FixtureBytes(CardOfKind(Kind::kResident)));
  const std::string path = Ansi(lib->File(L"raw.bmp"));
  struct Case {
    bool textSizePlaced;  // else the fingerprint size
    DWORD second;         // protection of the page where the int ends
    int expected;
  };
  for (const Case& c : {Case{true, PAGE_READONLY, 0}, Case{false, PAGE_READONLY, 0},
                        Case{true, PAGE_READWRITE | PAGE_GUARD, -4},
                        Case{false, PAGE_READWRITE | PAGE_GUARD, -4}}) {
    SCOPED_TRACE(testing::Message() << c.textSizePlaced << " " << std::hex << c.second);
    HostPages pages(PageBacking::kPrivate, {PAGE_READONLY, c.second});
    int* placed = reinterpret_cast<int*>(pages.Start(1) - 2);
    const int declared = c.textSizePlaced ? 256 : 1024;
    std::memcpy(placed, &declared, sizeof declared);
    pages.Protect();
    RawBuffers b(256, 256, 1024, 1024);
    lib->ClearCalls();
    DeleteFileW(lib->File(L"raw.bmp").c_str());
    EXPECT_EQ(c.expected,
              rawRead(path.c_str(), b.text.Data(), c.textSizePlaced ? placed : &b.textSize,
                      b.fingerprint.Data(), c.textSizePlaced ? &b.fingerprintSize : placed));
    EXPECT_EQ(c.second, pages.ProtectionOf(1));
    EXPECT_EQ(c.expected == 0, FileExists(lib->File(L"raw.bmp")));
    EXPECT_EQ(c.expected == 0, !b.text.Untouched());
    EXPECT_EQ(c.expected == 0 ? 1u : 0u, lib->CallsTo("SDT_ReadBaseFPMsg").size());
  }
}

struct SessionFailure {
  const char* label;
  const wchar_t* usbLibrary;
  const wchar_t* photoLibrary;
  bool openPort;
  const char* forcedEntry;  // null: nothing forced
  int forced;
  bool cardRemoved;
  bool garbagePhoto;
  int expected;
};

void PrintTo(const SessionFailure& c, std::ostream* os) { *os << c.label; }

class RawReadFailure : public ::testing::TestWithParam<SessionFailure> {};

TEST_P(RawReadFailure, ReportsItsCodeAndWritesNoBitmap) {
  const SessionFailure& c = GetParam();
  FolderSetup setup;
  setup.usbLibrary = c.usbLibrary;
  setup.photoLibrary = c.photoLibrary;
  auto lib = LoadedFolder(setup, c.openPort);
  const TestCard& card = CardOfKind(Kind::kResident);
  lib->PutCard(c.garbagePhoto ? FixtureWithGarbagePhoto(card) : FixtureBytes(card));
  if (c.forcedEntry) lib->ForceResult(c.forcedEntry, c.forced);
  if (c.forcedEntry && std::string(c.forcedEntry) == "SDT_ReadBaseMsg") {
    lib->ForceResult("SDT_ReadBaseFPMsg", 33);
  }
  if (c.cardRemoved) lib->RemoveCard();
  RawBuffers b(256, 256, 1024, 1024);
  const std::wstring bitmap = lib->File(L"raw.bmp");
  EXPECT_EQ(c.expected, RawRead(*lib, Ansi(bitmap), b));
  EXPECT_FALSE(FileExists(bitmap));
  EXPECT_EQ(256, b.textSize);
  EXPECT_EQ(1024, b.fingerprintSize);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RawReadFailure,
    ::testing::Values(SessionFailure{"NoModule", L"", L"WltRS.dll", false, nullptr, 0, false, false,
                                     -3},
                      SessionFailure{"NoPort", L"sdtapi_U.dll", L"WltRS.dll", false, nullptr, 0,
                                     false, false, -2},
                      SessionFailure{"FingerprintReadFails", L"sdtapi_U.dll", L"WltRS.dll", true,
                                     "SDT_ReadBaseFPMsg", 1, false, false, -1},
                      SessionFailure{"FallbackReadFails", L"sdtapi_U.dll", L"WltRS.dll", true,
                                     "SDT_ReadBaseMsg", 1, false, false, -1},
                      SessionFailure{"NoCardOnTheReader", L"sdtapi_U.dll", L"WltRS.dll", true,
                                     nullptr, 0, true, false, -1},
                      SessionFailure{"GarbagePhoto", L"sdtapi_U.dll", L"WltRS.dll", true, nullptr,
                                     0, false, true, -5},
                      SessionFailure{"DecoderWithoutGetBmp", L"sdtapi_U.dll",
                                     L"WltRS-unpack-only.dll", true, nullptr, 0, false, false, -5}),
    [](const auto& info) { return std::string(info.param.label); });

class RawReadSuccess : public SharedFolder<RawReadSuccess> {
 protected:
};

// Exact and generous sizes: the blocks land at the buffers' start, the rest
// of each buffer and both size ints stay as the host left them, and the
// current card (read before) is untouched, with its files.
TEST_F(RawReadSuccess, FillsTheBuffersWritesTheBitmapAndLeavesTheCurrentCard) {
  const TestCard& current = CardOfKind(Kind::kPermit);
  const TestCard& raw = CardOfKind(Kind::kForeignNew);
  ASSERT_EQ(1, ReadCard(*lib_, FixtureBytes(current), 1));
  const Bytes currentBitmap = CallBufferExport(*lib_, "GetBMPData").Delivered();
  const Bytes rawBitmap = Decoded(*lib_, raw);
  ASSERT_EQ(size_t(kBitmapSize), rawBitmap.size());
  ASSERT_NE(currentBitmap, rawBitmap);

  struct Sizes {
    size_t textRoom;
    size_t fingerprintRoom;
  };
  for (const Sizes& sizes : {Sizes{256, 1024}, Sizes{300, 2048}}) {
    lib_->PutCard(FixtureBytes(raw));
    PlaceMarkers(*lib_);
    RawBuffers b(sizes.textRoom, int(sizes.textRoom), sizes.fingerprintRoom,
                 int(sizes.fingerprintRoom));
    const std::wstring bitmap = lib_->File(L"raw.bmp");
    DeleteFileW(bitmap.c_str());
    ASSERT_EQ(0, RawRead(*lib_, Ansi(bitmap), b)) << sizes.textRoom;

    const Bytes text = b.text.Bytes();
    EXPECT_EQ(TextRecordOf(raw), Bytes(text.begin(), text.begin() + 256));
    EXPECT_EQ(Bytes(sizes.textRoom - 256, 0xEE), Bytes(text.begin() + 256, text.end()));
    const Bytes fingerprint = b.fingerprint.Bytes();
    EXPECT_EQ(FingerprintOf(raw), Bytes(fingerprint.begin(), fingerprint.begin() + 1024));
    EXPECT_EQ(Bytes(sizes.fingerprintRoom - 1024, 0xEE),
              Bytes(fingerprint.begin() + 1024, fingerprint.end()));
    EXPECT_EQ(int(sizes.textRoom), b.textSize);
    EXPECT_EQ(int(sizes.fingerprintRoom), b.fingerprintSize);
    EXPECT_EQ(rawBitmap, ReadFileBytes(bitmap));

    ExpectFieldsDelivered(*lib_, current);
    EXPECT_EQ(currentBitmap, CallBufferExport(*lib_, "GetBMPData").Delivered());
    EXPECT_EQ(FingerprintOf(current), CallBufferExport(*lib_, "GetFPDate").Delivered());
    for (const wchar_t* name : kReadFiles) {
      EXPECT_TRUE(HoldsMarker(*lib_, name)) << std::string(name, name + wcslen(name));
    }
  }
}

// Through SDT_ReadBaseMsg the first 1024 bytes of the fingerprint buffer
// become zero; what lies beyond them stays the host's.
TEST_F(RawReadSuccess, WithoutFingerprintZeroesTheFirst1024Bytes) {
  lib_->PutCard(FixtureWithoutFingerprint(CardOfKind(Kind::kResident)));
  lib_->ClearCalls();
  RawBuffers b(256, 256, 2048, 2048);
  ASSERT_EQ(0, RawRead(*lib_, Ansi(lib_->File(L"raw.bmp")), b));
  ASSERT_EQ(1u, lib_->CallsTo("SDT_ReadBaseMsg").size());
  const Bytes fingerprint = b.fingerprint.Bytes();
  EXPECT_EQ(Bytes(1024, 0), Bytes(fingerprint.begin(), fingerprint.begin() + 1024));
  EXPECT_EQ(Bytes(1024, 0xEE), Bytes(fingerprint.begin() + 1024, fingerprint.end()));
  EXPECT_EQ(TextRecordOf(CardOfKind(Kind::kResident)), b.text.Bytes());
  EXPECT_EQ(kBitmapSize, int(ReadFileBytes(lib_->File(L"raw.bmp")).size()));
}

// A path is 8-bit text in the host's code page, of any length.
TEST_F(RawReadSuccess, WritesTheBitmapToAnyPath) {
  const TestCard& card = CardOfKind(Kind::kResident);
  lib_->PutCard(FixtureBytes(card));
  const Bytes expected = Decoded(*lib_, card);

  std::wstring deep = lib_->Path();
  while (deep.size() < 300) {
    deep += L"\\" + std::wstring(60, L'd') + std::to_wstring(deep.size());
    CreateDirectoryW((L"\\\\?\\" + deep).c_str(), nullptr);
  }
  const std::wstring paths[] = {lib_->File(L"photo.bmp"), lib_->File(L"持证人照片.bmp"),
                                deep + L"\\" + std::wstring(40, L'p') + L".bmp"};
  for (const std::wstring& path : paths) {
    ASSERT_GT(path.size(), 0u);
    RawBuffers b(256, 256, 1024, 1024);
    EXPECT_EQ(0, RawRead(*lib_, Ansi(path), b)) << path.size();
    EXPECT_EQ(expected, ReadFileBytes(L"\\\\?\\" + path)) << path.size();
  }
  EXPECT_GT(paths[2].size(), 300u);

  // A file that cannot be written is not reported.
  RawBuffers b(256, 256, 1024, 1024);
  EXPECT_EQ(0, RawRead(*lib_, Ansi(lib_->File(L"no such folder\\photo.bmp")), b));
}

struct PathLayout {
  const char* label;
  DWORD first;      // protection of the page where the path begins
  DWORD second;     // of the page after it
  bool terminated;  // the terminator lies on the second page; else the path stops at the boundary
};

void PrintTo(const PathLayout& c, std::ostream* os) { *os << c.label; }

class RawReadPathLayout : public ::testing::TestWithParam<PathLayout> {};

// The path is measured region by region without touching what cannot be read:
// a path across two readable regions is taken whole; one that runs into a
// guard or no-access page before its terminator names no file, so no bitmap
// is written, the read itself still succeeds and a guard page stays armed.
TEST_P(RawReadPathLayout, TakesThePathWholeOrNotAtAll) {
  const PathLayout& c = GetParam();
  auto lib = LoadedFolder();
  lib->PutCard(FixtureBytes(CardOfKind(Kind::kResident)));
  const std::string path = Ansi(lib->File(L"across-the-boundary.bmp"));
  const size_t before = path.size() / 2;
  HostPages pages(PageBacking::kPrivate, {c.first, c.second}, 'x');
  char* placed = reinterpret_cast<char*>(pages.Start(1) - before);
  std::memcpy(placed, path.c_str(), c.terminated ? path.size() + 1 : before);
  pages.Protect();

  RawBuffers b(256, 256, 1024, 1024);
  EXPECT_EQ(0, lib->Export<RawReadExport>("RDK_Read_SDT")(
                   placed, b.text.Data(), &b.textSize, b.fingerprint.Data(), &b.fingerprintSize));
  EXPECT_EQ(TextRecordOf(CardOfKind(Kind::kResident)), b.text.Bytes());
  EXPECT_EQ(c.terminated, FileExists(lib->File(L"across-the-boundary.bmp")));
  EXPECT_EQ(c.second, pages.ProtectionOf(1));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RawReadPathLayout,
    ::testing::Values(PathLayout{"ReadWriteThenReadOnly", PAGE_READWRITE, PAGE_READONLY, true},
                      PathLayout{"ReadOnlyThenExecuteRead", PAGE_READONLY, PAGE_EXECUTE_READ, true},
                      PathLayout{"RunningIntoAGuardPage", PAGE_READWRITE,
                                 PAGE_READWRITE | PAGE_GUARD, false},
                      PathLayout{"RunningIntoNoAccess", PAGE_READONLY, PAGE_NOACCESS, false}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace idmod::test
