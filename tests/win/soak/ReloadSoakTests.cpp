// A long-running host reloads the library and switches reader flavours
// thousands of times: every load of a library built with a leaking runtime
// takes a thread-local-storage slot for good, and the host aborts once the
// process runs out of them. Both the slots and the commit charge must stay
// flat.
#include <gtest/gtest.h>

#include <vector>

#include "LibraryFolder.h"
#include "ProcessCounters.h"

namespace idmod::test {
namespace {

constexpr int kCycles = 1000;
constexpr int kWarmUp = 50;
// A leak of one small allocation per cycle would pass; the leaks this pins
// were tens of kilobytes per cycle.
constexpr int64_t kAllowedGrowth = 3 * 1024 * 1024;

TEST(ReloadSoak, FlavourSwitchesLeakNoTlsSlotAndNoMemory) {
  LibraryFolder lib;
  lib.Load();
  size_t slots = 0;
  int64_t commit = 0;
  int failures = 0;
  for (int i = 0; i < kCycles; ++i) {
    if (i == kWarmUp) {
      slots = FreeTlsSlots();
      commit = PrivateBytes();
    }
    // Serial ports are served by sdtapi_D.dll, USB ports by sdtapi_U.dll:
    // every call unloads one module library and loads the other.
    if (lib.Call("RDK_InitComm", i % 2 ? 1 : 1001) != 1) ++failures;
  }
  EXPECT_EQ(0, failures);
  EXPECT_EQ(slots, FreeTlsSlots());
  EXPECT_LT(PrivateBytes() - commit, kAllowedGrowth);
  lib.ClearCalls();
}

TEST(ReloadSoak, LoadReadUnloadCyclesLeakNoTlsSlotAndNoMemory) {
  LibraryFolder lib;
  lib.PutCardFile(SampleCardPath(L"resident"));
  size_t slots = 0;
  int64_t commit = 0;
  int failures = 0;
  for (int i = 0; i < kCycles; ++i) {
    if (i == kWarmUp) {
      slots = FreeTlsSlots();
      commit = PrivateBytes();
    }
    lib.Load();
    if (lib.Call("RDK_InitComm", 1001) != 1 || lib.Call("RDK_Read_Content", 1) != 1 ||
        lib.Call("RDK_CloseComm") != 1) {
      ++failures;
    }
    lib.Unload();
    if (i % 100 == 0) lib.ClearCalls();
  }
  EXPECT_EQ(0, failures);
  EXPECT_EQ(slots, FreeTlsSlots());
  EXPECT_LT(PrivateBytes() - commit, kAllowedGrowth);
}

}  // namespace
}  // namespace idmod::test
