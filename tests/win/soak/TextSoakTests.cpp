// Mode-1 reads of cards whose text records hold random text, as a worn or
// foreign card may: the faces draw characters that no read drew before, and
// nothing the library or the drawing keeps for them may pile up read after
// read. Once the first reads have filled what is bounded by the fonts
// themselves (wine's glyph metrics, about a megabyte a font height), two
// thousand more (four hundred at the smoke size) must leave the commit charge
// where it stood.
#include <gtest/gtest.h>
#include <random>
#include <string>

#include "CardFixtureFile.h"
#include "LibraryFolder.h"
#include "ProcessCounters.h"
#include "SoakSize.h"

namespace idmod::test {
namespace {

// Two thousand reads in full, four hundred at the smoke size, after the same warm-up.
const int kReads = SoakCount(2000, 400);
constexpr int kWarmUp = 200;
// Half a kilobyte a read would pass (two and a half at the smoke size); the growth this pins was
// 6 to 13.
constexpr int64_t kAllowedGrowth = 1024 * 1024;
constexpr size_t kKindByte = 248;
// Every card kind in turn, so that every face and every font height is drawn.
const uint8_t kKindBytes[] = {' ', 'I', 'J', 'Y'};

TEST(TextSoak, RandomTextRecordsLeaveTheCommitChargeFlat) {
  LibraryFolder lib;
  lib.Load();
  ASSERT_EQ(1, lib.Call("RDK_InitComm", 1001));
  sim::CardFixture card;
  ASSERT_TRUE(sim::ParseCardFixture(ReadFileBytes(SampleCardPath(L"resident")), card));
  ASSERT_EQ(256u, card.text.size());

  std::mt19937 random(20240117);
  std::uniform_int_distribution<int> byte(0, 255);
  int64_t commit = 0;
  int failures = 0;
  for (int read = 0; read < kReads + kWarmUp; ++read) {
    if (read == kWarmUp) commit = PrivateBytes();
    for (uint8_t& b : card.text) b = static_cast<uint8_t>(byte(random));
    card.text[kKindByte] = kKindBytes[read % 4];
    card.text[kKindByte + 1] = 0;
    // Two files in turn: the simulated reader sees each new card by its name.
    const std::wstring name = L"random-" + std::to_wstring(read % 2) + L".card";
    WriteFileBytes(lib.File(name), sim::SerializeCardFixture(card));
    lib.SetSetting(L"Card", L"File", name);
    if (lib.Call("RDK_Read_Content", 1) != 1) ++failures;
    if (read % 100 == 0) lib.ClearCalls();
  }
  const int64_t growth = PrivateBytes() - commit;
  EXPECT_EQ(0, failures);
  EXPECT_LT(growth, kAllowedGrowth) << growth / kReads << " bytes a read";
  lib.Call("RDK_CloseComm");
}

}  // namespace
}  // namespace idmod::test
