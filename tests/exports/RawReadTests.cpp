// RDK_Read_SDT: the card's raw blocks straight into the host's buffers and
// its photo into a bitmap file the host names, leaving the current card alone.
#include <gtest/gtest.h>

#include <cstring>

#include "CardExports.h"
#include "ExportsHost.h"
#include "TestCards.h"

namespace idmod::exports {
namespace {

using RawReadExport = int(IDMOD_CALL*)(const char* path, unsigned char* text, int* textSize,
                                      unsigned char* fingerprint, int* fingerprintSize);
using DecodeExport = int(IDMOD_CALL*)(unsigned char* compressed, unsigned char* bitmap);

constexpr int kBitmapSize = 38862;

// Host buffers for one raw read: each ends at a guard page, and its declared
// size may differ from the room it really has.
struct RawBuffers {
  RawBuffers(size_t textRoom, int textDeclared, size_t fingerprintRoom, int fingerprintDeclared)
      : text(textRoom, 0xEE),
        fingerprint(fingerprintRoom, 0xEE),
        textSize(textDeclared),
        fingerprintSize(fingerprintDeclared) {}
  EdgeBuffer text;
  EdgeBuffer fingerprint;
  int textSize;
  int fingerprintSize;
};

int RawRead(const HostFolder& lib, const std::string& path, RawBuffers& b) {
  return lib.Export<RawReadExport>("RDK_Read_SDT")(path.c_str(), b.text.Data(), &b.textSize,
                                                   b.fingerprint.Data(), &b.fingerprintSize);
}


Bytes Decoded(const HostFolder& lib, const TestCard& card) {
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
  HostSetup noModule;
  noModule.usbModule.clear();
  struct Setting {
    const HostSetup setup;
    bool openPort;
  };
  for (const Setting& setting :
       {Setting{noModule, false}, Setting{HostSetup(), false}, Setting{HostSetup(), true}}) {
    auto lib = LoadedFolder(setting.setup, setting.openPort);
    lib->PutCard(FixtureBytes(CardOfKind(Kind::kResident)));
    lib->ClearCalls();
    RawBuffers b(c.textRoom, c.textDeclared, c.fingerprintRoom, c.fingerprintDeclared);
    const fs::path bitmap = lib->File("raw.bmp");
    EXPECT_EQ(-4, RawRead(*lib, HostPath(bitmap), b)) << setting.openPort;
    EXPECT_TRUE(b.text.Untouched());
    EXPECT_TRUE(b.fingerprint.Untouched());
    EXPECT_EQ(c.textDeclared, b.textSize);
    EXPECT_EQ(c.fingerprintDeclared, b.fingerprintSize);
    EXPECT_FALSE(fs::exists(bitmap));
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
  const std::string path = HostPath(lib->File("raw.bmp"));
  EXPECT_EQ(-4, rawRead(path.c_str(), nullptr, &textSize, fingerprint.data(), &fingerprintSize));
  EXPECT_EQ(-4, rawRead(path.c_str(), text.data(), nullptr, fingerprint.data(), &fingerprintSize));
  EXPECT_EQ(-4, rawRead(path.c_str(), text.data(), &textSize, nullptr, &fingerprintSize));
  EXPECT_EQ(-4, rawRead(path.c_str(), text.data(), &textSize, fingerprint.data(), nullptr));
  EXPECT_FALSE(fs::exists(lib->File("raw.bmp")));
}

struct SessionFailure {
  const char* label;
  const char* usbModule;
  const char* photoDecoder;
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
  HostSetup setup;
  setup.usbModule = c.usbModule;
  setup.photoDecoder = c.photoDecoder;
  auto lib = LoadedFolder(setup, c.openPort);
  const TestCard& card = CardOfKind(Kind::kResident);
  lib->PutCard(c.garbagePhoto ? FixtureWithGarbagePhoto(card) : FixtureBytes(card));
  if (c.forcedEntry) lib->ForceResult(c.forcedEntry, c.forced);
  if (c.forcedEntry && std::string(c.forcedEntry) == "SDT_ReadBaseMsg") {
    lib->ForceResult("SDT_ReadBaseFPMsg", 33);
  }
  if (c.cardRemoved) lib->RemoveCard();
  RawBuffers b(256, 256, 1024, 1024);
  const fs::path bitmap = lib->File("raw.bmp");
  EXPECT_EQ(c.expected, RawRead(*lib, HostPath(bitmap), b));
  EXPECT_FALSE(fs::exists(bitmap));
  EXPECT_EQ(256, b.textSize);
  EXPECT_EQ(1024, b.fingerprintSize);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RawReadFailure,
    ::testing::Values(SessionFailure{"NoModule", "", "WltRS", false, nullptr, 0, false, false,
                                     -3},
                      SessionFailure{"NoPort", "sdtapi_U", "WltRS", false, nullptr, 0,
                                     false, false, -2},
                      SessionFailure{"FingerprintReadFails", "sdtapi_U", "WltRS", true,
                                     "SDT_ReadBaseFPMsg", 1, false, false, -1},
                      SessionFailure{"FallbackReadFails", "sdtapi_U", "WltRS", true,
                                     "SDT_ReadBaseMsg", 1, false, false, -1},
                      SessionFailure{"NoCardOnTheReader", "sdtapi_U", "WltRS", true,
                                     nullptr, 0, true, false, -1},
                      SessionFailure{"GarbagePhoto", "sdtapi_U", "WltRS", true, nullptr,
                                     0, false, true, -5},
                      SessionFailure{"DecoderWithoutGetBmp", "sdtapi_U",
                                     "WltRS-unpack-only", true, nullptr, 0, false, false, -5}),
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
    const fs::path bitmap = lib_->File("raw.bmp");
    RemoveFile(bitmap);
    ASSERT_EQ(0, RawRead(*lib_, HostPath(bitmap), b)) << sizes.textRoom;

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
    for (const char* name : kReadFiles) {
      EXPECT_TRUE(HoldsMarker(*lib_, name)) << name;
    }
  }
}

// Through SDT_ReadBaseMsg the first 1024 bytes of the fingerprint buffer
// become zero; what lies beyond them stays the host's.
TEST_F(RawReadSuccess, WithoutFingerprintZeroesTheFirst1024Bytes) {
  lib_->PutCard(FixtureWithoutFingerprint(CardOfKind(Kind::kResident)));
  lib_->ClearCalls();
  RawBuffers b(256, 256, 2048, 2048);
  ASSERT_EQ(0, RawRead(*lib_, HostPath(lib_->File("raw.bmp")), b));
  ASSERT_EQ(1u, lib_->CallsTo("SDT_ReadBaseMsg").size());
  const Bytes fingerprint = b.fingerprint.Bytes();
  EXPECT_EQ(Bytes(1024, 0), Bytes(fingerprint.begin(), fingerprint.begin() + 1024));
  EXPECT_EQ(Bytes(1024, 0xEE), Bytes(fingerprint.begin() + 1024, fingerprint.end()));
  EXPECT_EQ(TextRecordOf(CardOfKind(Kind::kResident)), b.text.Bytes());
  EXPECT_EQ(kBitmapSize, int(ReadFileBytes(lib_->File("raw.bmp")).size()));
}

// A path is 8-bit text in the host's code page, of any length.
TEST_F(RawReadSuccess, WritesTheBitmapToAnyPath) {
  const TestCard& card = CardOfKind(Kind::kResident);
  lib_->PutCard(FixtureBytes(card));
  const Bytes expected = Decoded(*lib_, card);

  fs::path deep = lib_->Path();
  while (deep.native().size() < 300) {
    deep /= std::string(60, 'd') + std::to_string(deep.native().size());
    fs::create_directory(LongPath(deep));
  }
  const fs::path paths[] = {lib_->File("photo.bmp"), lib_->Path() / fs::u8path("持证人照片.bmp"),
                            deep / (std::string(40, 'p') + ".bmp")};
  for (const fs::path& path : paths) {
    ASSERT_GT(path.native().size(), 0u);
    RawBuffers b(256, 256, 1024, 1024);
    EXPECT_EQ(0, RawRead(*lib_, HostPath(path), b)) << path.native().size();
    EXPECT_EQ(expected, ReadFileBytes(LongPath(path))) << path.native().size();
  }
  EXPECT_GT(paths[2].native().size(), 300u);

  // A file that cannot be written is not reported.
  RawBuffers b(256, 256, 1024, 1024);
  EXPECT_EQ(0, RawRead(*lib_, HostPath(lib_->Path() / "no such folder" / "photo.bmp"), b));
}

}  // namespace
}  // namespace idmod::exports
