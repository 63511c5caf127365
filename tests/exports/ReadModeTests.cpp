// Which of "wz.txt", "xp.wlt", "fp.dat" and "zp.bmp" each read mode writes
// into the library folder, and what they hold, for every card kind; a file a
// mode does not write keeps what an earlier read left in it.
#include <gtest/gtest.h>


#include "CardExports.h"
#include "ExportsHost.h"
#include "TestCards.h"

namespace idmod::exports {
namespace {

enum class Content {
  kUntouched,   // the file is left exactly as it was
  kTextExport,  // the text export file of the card
  kTextRecord,  // the raw 256-byte text record
  kPhotoBlock,  // the 1024-byte compressed photo
  kFingerprint,
  kBitmap,  // the 38862-byte photo bitmap
};

struct ModeCase {
  const char* label;
  int mode;
  bool throughFPContent;  // RDK_Read_FPContent instead of RDK_Read_Content
  Content wz, xp, fp, zp;
};

const ModeCase kModes[] = {
    {"mode 1", 1, false, Content::kTextExport, Content::kPhotoBlock, Content::kFingerprint,
     Content::kUntouched},
    {"mode 2", 2, false, Content::kTextRecord, Content::kPhotoBlock, Content::kFingerprint,
     Content::kUntouched},
    {"mode 3", 3, false, Content::kUntouched, Content::kUntouched, Content::kUntouched,
     Content::kUntouched},
    {"RDK_Read_FPContent", 3, true, Content::kUntouched, Content::kUntouched, Content::kUntouched,
     Content::kUntouched},
    {"mode 4", 4, false, Content::kTextExport, Content::kUntouched, Content::kFingerprint,
     Content::kBitmap},
    {"mode 0", 0, false, Content::kUntouched, Content::kUntouched, Content::kUntouched,
     Content::kUntouched},
    {"mode 5", 5, false, Content::kUntouched, Content::kUntouched, Content::kUntouched,
     Content::kUntouched},
    {"mode -1", -1, false, Content::kUntouched, Content::kUntouched, Content::kUntouched,
     Content::kUntouched},
};

// Lines of the text export file per card kind, in the kinds' order.
const size_t kExportLines[] = {8, 10, 9, 11};

size_t CountLineEnds(const Bytes& file) {
  size_t count = 0;
  for (size_t i = 0; i + 1 < file.size(); ++i) count += file[i] == '\r' && file[i + 1] == '\n';
  return count;
}

class ReadModes : public SharedFolder<ReadModes, ::testing::TestWithParam<TestCard>> {
 protected:
  void ExpectFile(const ModeCase& mode, const char* name, Content content, const Bytes& bitmap) {
    const TestCard& card = GetParam();
    const Bytes file = ReadFileBytes(lib_->File(name));
    const std::string where =
        std::string(mode.label) + ", " + name;
    switch (content) {
      case Content::kUntouched:
        EXPECT_TRUE(HoldsMarker(*lib_, name)) << where << " was written or deleted";
        break;
      case Content::kTextExport:
        EXPECT_EQ(ExpectedTextExport(card), file) << where;
        EXPECT_EQ(kExportLines[static_cast<int>(card.kind)], CountLineEnds(file)) << where;
        break;
      case Content::kTextRecord:
        EXPECT_EQ(TextRecordOf(card), file) << where;
        break;
      case Content::kPhotoBlock:
        EXPECT_EQ(PhotoBlockOf(card), file) << where;
        break;
      case Content::kFingerprint:
        EXPECT_EQ(FingerprintOf(card), file) << where;
        break;
      case Content::kBitmap:
        EXPECT_EQ(bitmap, file) << where;
        break;
    }
  }
};

TEST_P(ReadModes, EachModeWritesItsFilesAndNoOthers) {
  const TestCard& card = GetParam();
  lib_->PutCard(FixtureBytes(card));
  for (const ModeCase& mode : kModes) {
    PlaceMarkers(*lib_);
    RemoveFile(TempWorkFile("zp.bmp"));
    const int result = mode.throughFPContent ? lib_->Call("RDK_Read_FPContent")
                                             : lib_->Call("RDK_Read_Content", mode.mode);
    ASSERT_EQ(1, result) << mode.label;

    Reply bitmap = CallBufferExport(*lib_, "GetBMPData");
    ASSERT_EQ(1, bitmap.result) << mode.label;
    EXPECT_EQ(bitmap.Delivered(), ReadFileBytes(TempWorkFile("zp.bmp"))) << mode.label;
    Reply name = CallBufferExport(*lib_, "GetPeopleNameU");
    EXPECT_EQ(WideDelivery(card.expected.PeopleName), name.Delivered()) << mode.label;

    ExpectFile(mode, "wz.txt", mode.wz, bitmap.Delivered());
    ExpectFile(mode, "xp.wlt", mode.xp, bitmap.Delivered());
    ExpectFile(mode, "fp.dat", mode.fp, bitmap.Delivered());
    ExpectFile(mode, "zp.bmp", mode.zp, bitmap.Delivered());
  }
}

INSTANTIATE_TEST_SUITE_P(Cards, ReadModes, ::testing::ValuesIn(CardsOfEveryKind()),
                         [](const auto& info) { return info.param.label; });

// Only a mode-4 read writes "zp.bmp": after a mode-1 read of another person the
// photo of the earlier read is still there, until the next mode-4 read.
TEST(PhotoFile, StaysFromTheLastModeFourRead) {
  auto lib = LoadedFolder();
  ASSERT_EQ(1, ReadCard(*lib, FixtureBytes(CardOfKind(Kind::kForeignOld)), 4));
  const Bytes earlier = CallBufferExport(*lib, "GetBMPData").Delivered();
  ASSERT_EQ(earlier, ReadFileBytes(lib->File("zp.bmp")));

  ASSERT_EQ(1, ReadCard(*lib, FixtureBytes(CardOfKind(Kind::kResident)), 1));
  const Bytes current = CallBufferExport(*lib, "GetBMPData").Delivered();
  ASSERT_NE(earlier, current);
  EXPECT_EQ(earlier, ReadFileBytes(lib->File("zp.bmp")));

  ASSERT_EQ(1, ReadCard(*lib, FixtureBytes(CardOfKind(Kind::kResident)), 4));
  EXPECT_EQ(current, ReadFileBytes(lib->File("zp.bmp")));
}

// A card with fewer lines must leave nothing of the longer card's file.
TEST(TextExportFile, ASecondCardReplacesTheWholeFile) {
  auto lib = LoadedFolder();
  ASSERT_EQ(1, ReadCard(*lib, FixtureBytes(CardOfKind(Kind::kForeignNew)), 4));
  ASSERT_EQ(1, ReadCard(*lib, FixtureBytes(CardOfKind(Kind::kResident)), 1));
  EXPECT_EQ(ExpectedTextExport(CardOfKind(Kind::kResident)), ReadFileBytes(lib->File("wz.txt")));
}

}  // namespace
}  // namespace idmod::exports
