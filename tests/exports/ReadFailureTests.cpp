// Reads that fail, reads without a fingerprint, and how long a card stays
// readable: no port, no module, module failures, the fallback to
// SDT_ReadBaseMsg, closing the port and reading again.
#include <gtest/gtest.h>


#include "CardExports.h"
#include "ExportsHost.h"
#include "TestCards.h"

namespace idmod::exports {
namespace {

void ExpectMarkersKept(const HostFolder& lib) {
  for (const char* name : kReadFiles) {
    EXPECT_TRUE(HoldsMarker(lib, name)) << name;
  }
}

TEST(ReadWithoutPort, ReturnsFourWritesNothingAndDeliversNothing) {
  auto lib = LoadedFolder(HostSetup(), false);
  lib->PutCard(FixtureBytes(CardOfKind(Kind::kResident)));
  PlaceMarkers(*lib);
  for (int mode : {1, 2, 3, 4, 0}) EXPECT_EQ(4, lib->Call("RDK_Read_Content", mode)) << mode;
  EXPECT_EQ(4, lib->Call("RDK_Read_FPContent"));
  ExpectMarkersKept(*lib);
  ExpectNoCardDelivered(*lib);
  EXPECT_TRUE(lib->CallsTo("SDT_ReadBaseFPMsg").empty());
}

struct MissingModule {
  const char* label;
  const char* usbModule;
  const char* photoDecoder;
};

void PrintTo(const MissingModule& c, std::ostream* os) { *os << c.label; }

class ReadWithoutModule : public ::testing::TestWithParam<MissingModule> {};

TEST_P(ReadWithoutModule, ReturnsNinetyNineAndDeliversNothing) {
  HostSetup setup;
  setup.usbModule = GetParam().usbModule;
  setup.photoDecoder = GetParam().photoDecoder;
  auto lib = LoadedFolder(setup, false);
  EXPECT_EQ(-2, lib->Call("RDK_InitComm", kUsbPort));
  PlaceMarkers(*lib);
  EXPECT_EQ(99, lib->Call("RDK_Read_Content", 1));
  EXPECT_EQ(99, lib->Call("RDK_Read_FPContent"));
  ExpectMarkersKept(*lib);
  ExpectNoCardDelivered(*lib);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadWithoutModule,
                         ::testing::Values(MissingModule{"NoReaderModule", "", "WltRS"},
                                           MissingModule{"NoPhotoDecoder", "sdtapi_U", ""},
                                           MissingModule{"PhotoDecoderWithoutEntry",
                                                         "sdtapi_U", "WltRS-no-entry"},
                                           MissingModule{"ModuleWithoutReadNewAppMsg",
                                                         "sdtapi-no-readnewapp",
                                                         "WltRS"}),
                         [](const auto& info) { return std::string(info.param.label); });

struct ModuleFailure {
  const char* label;
  int fingerprintRead;  // forced SDT_ReadBaseFPMsg result, 0 for none forced
  bool forceFingerprintRead;
  int baseRead;  // forced SDT_ReadBaseMsg result
  bool forceBaseRead;
  bool cardRemoved;
  bool fallsBack;  // SDT_ReadBaseMsg is expected to be called
};

void PrintTo(const ModuleFailure& c, std::ostream* os) { *os << c.label; }

class ReadFailingInTheModule
    : public SharedFolder<ReadFailingInTheModule, ::testing::TestWithParam<ModuleFailure>> {
 protected:
};

// A failed read returns 0, writes no file, and the card read before it is gone.
TEST_P(ReadFailingInTheModule, ReturnsZeroAndTheEarlierCardIsGone) {
  const ModuleFailure& failure = GetParam();
  lib_->ClearForcedResults();
  ASSERT_EQ(1, ReadCard(*lib_, FixtureBytes(CardOfKind(Kind::kResident)), 1));
  if (failure.forceFingerprintRead) lib_->ForceResult("SDT_ReadBaseFPMsg", failure.fingerprintRead);
  if (failure.forceBaseRead) lib_->ForceResult("SDT_ReadBaseMsg", failure.baseRead);
  if (failure.cardRemoved) lib_->RemoveCard();
  PlaceMarkers(*lib_);
  lib_->ClearCalls();

  EXPECT_EQ(0, lib_->Call("RDK_Read_Content", 1));
  EXPECT_EQ(failure.fallsBack, !lib_->CallsTo("SDT_ReadBaseMsg").empty());
  EXPECT_TRUE(lib_->CallsTo("SDT_ReadNewAppMsg").empty());
  ExpectMarkersKept(*lib_);
  ExpectNoCardDelivered(*lib_);
  lib_->ClearForcedResults();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadFailingInTheModule,
    ::testing::Values(ModuleFailure{"FingerprintReadFails", 1, true, 0, false, false, false},
                      ModuleFailure{"FingerprintReadReturnsZero", 0, true, 0, false, false, false},
                      ModuleFailure{"FingerprintReadReturns145", 145, true, 0, false, false, false},
                      ModuleFailure{"FallbackReadFails", 33, true, 1, true, false, true},
                      ModuleFailure{"NoCardOnTheReader", 0, false, 0, false, true, false}),
    [](const auto& info) { return std::string(info.param.label); });

struct Fallback {
  const char* label;
  const char* usbModule;
  bool cardHasFingerprint;
  bool forceNoFingerprintResult;  // SDT_ReadBaseFPMsg forced to 33
};

void PrintTo(const Fallback& c, std::ostream* os) { *os << c.label; }

class ReadWithoutFingerprint : public ::testing::TestWithParam<Fallback> {};

// The card is read through SDT_ReadBaseMsg; the fingerprint block is zero,
// also in "fp.dat", never the block of an earlier card.
TEST_P(ReadWithoutFingerprint, FallsBackToTheBaseReadWithAZeroFingerprint) {
  const Fallback& c = GetParam();
  HostSetup setup;
  setup.usbModule = c.usbModule;
  auto lib = LoadedFolder(setup);
  const TestCard& earlier = CardOfKind(Kind::kPermit);
  const TestCard& card = CardOfKind(Kind::kResident);
  ASSERT_EQ(1, ReadCard(*lib, FixtureBytes(earlier), 2));
  if (c.forceNoFingerprintResult) lib->ForceResult("SDT_ReadBaseFPMsg", 33);
  lib->ClearCalls();
  PlaceMarkers(*lib);

  const Bytes fixture = c.cardHasFingerprint ? FixtureBytes(card) : FixtureWithoutFingerprint(card);
  ASSERT_EQ(1, ReadCard(*lib, fixture, 2));

  auto fallback = lib->CallsTo("SDT_ReadBaseMsg");
  ASSERT_EQ(1u, fallback.size());
  EXPECT_EQ((std::vector<std::string>{"1001", "len=0", "len=0", "0"}), fallback[0].args);
  const Bytes zeros(1024, 0);
  Reply fingerprint = CallBufferExport(*lib, "GetFPDate");
  ASSERT_EQ(1, fingerprint.result);
  EXPECT_EQ(zeros, fingerprint.Delivered());
  EXPECT_EQ(zeros, ReadFileBytes(lib->File("fp.dat")));
  EXPECT_EQ(TextRecordOf(card), ReadFileBytes(lib->File("wz.txt")));
  EXPECT_EQ(PhotoBlockOf(card), ReadFileBytes(lib->File("xp.wlt")));
  EXPECT_EQ(1, CallBufferExport(*lib, "GetJpgData").result);
  ExpectFieldsDelivered(*lib, card);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadWithoutFingerprint,
    ::testing::Values(Fallback{"CardWithoutFingerprint", "sdtapi_U", false, false},
                      Fallback{"ModuleWithoutFingerprintRead", "sdtapi-no-fingerprint", true,
                               false},
                      Fallback{"ModuleReportsNoFingerprint", "sdtapi_U", true, true}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(CardLifetime, SurvivesClosingThePortUntilTheNextRead) {
  auto lib = LoadedFolder();
  const TestCard& card = CardOfKind(Kind::kForeignNew);
  ASSERT_EQ(1, ReadCard(*lib, FixtureBytes(card), 1));
  const Bytes bitmap = CallBufferExport(*lib, "GetBMPData").Delivered();
  const Bytes jpeg = CallBufferExport(*lib, "GetJpgData").Delivered();
  ASSERT_EQ(1, lib->Call("RDK_CloseComm"));

  ExpectFieldsDelivered(*lib, card);
  EXPECT_EQ(bitmap, CallBufferExport(*lib, "GetBMPData").Delivered());
  EXPECT_EQ(jpeg, CallBufferExport(*lib, "GetJpgData").Delivered());
  EXPECT_EQ(FingerprintOf(card), CallBufferExport(*lib, "GetFPDate").Delivered());

  // A read with the port closed fails, and takes the card with it.
  EXPECT_EQ(4, lib->Call("RDK_Read_Content", 3));
  ExpectNoCardDelivered(*lib);

  // Opening again starts GDI+ anew: the photo is converted to JPEG again.
  ASSERT_EQ(1, lib->Call("RDK_InitComm", kUsbPort));
  ASSERT_EQ(1, ReadCard(*lib, FixtureBytes(card), 3));
  EXPECT_EQ(jpeg, CallBufferExport(*lib, "GetJpgData").Delivered());
}

// Every field of the second card, including the reset values of the fields
// its kind does not carry: nothing of the first card shows through.
TEST(CardLifetime, ASecondReadReplacesTheCard) {
  auto lib = LoadedFolder();
  const Kind order[] = {Kind::kForeignOld, Kind::kResident, Kind::kForeignNew, Kind::kPermit,
                        Kind::kForeignOld};
  for (Kind kind : order) {
    const TestCard& card = CardOfKind(kind);
    ASSERT_EQ(1, ReadCard(*lib, FixtureBytes(card), 3)) << card.label;
    ExpectFieldsDelivered(*lib, card);
    EXPECT_EQ(FingerprintOf(card), CallBufferExport(*lib, "GetFPDate").Delivered()) << card.label;
  }
}

}  // namespace
}  // namespace idmod::exports
