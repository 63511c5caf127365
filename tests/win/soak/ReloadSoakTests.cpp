// A long-running host reloads the library and switches reader flavours
// thousands of times: every load of a library built with a leaking runtime
// takes a thread-local-storage slot for good, and the host aborts once the
// process runs out of them. Both the slots and the commit charge must stay
// flat.
#include <gtest/gtest.h>

#include <vector>

#include "LibraryFolder.h"
#include "ProcessCounters.h"
#include "SoakSize.h"

namespace idmod::test {
namespace {

constexpr int kWarmUp = 50;
// A thousand cycles in full, two hundred and fifty at the smoke size.
const int kCycles = SoakCount(1000, 250);
// A leak of one small allocation per cycle would pass; the leaks this pins
// were tens of kilobytes per cycle, which the smoke size's 200 measured
// cycles show as several megabytes.
const int64_t kAllowedGrowth = (FullSoak() ? 3 : 1) * 1024 * 1024;

// Runs `cycle` kCycles times and checks that, after a warm-up, neither the
// free TLS slots nor the commit charge moved. `cycle` returns false when a
// call in it failed.
template <class Cycle>
void ExpectFlat(Cycle cycle) {
  size_t slots = 0;
  int64_t commit = 0;
  int failures = 0;
  for (int i = 0; i < kCycles; ++i) {
    if (i == kWarmUp) {
      slots = FreeTlsSlots();
      commit = PrivateBytes();
    }
    if (!cycle(i)) ++failures;
  }
  EXPECT_EQ(0, failures);
  EXPECT_EQ(slots, FreeTlsSlots());
  EXPECT_LT(PrivateBytes() - commit, kAllowedGrowth);
}

TEST(ReloadSoak, FlavourSwitchesLeakNoTlsSlotAndNoMemory) {
  LibraryFolder lib;
  lib.Load();
  // Serial ports are served by sdtapi_D.dll, USB ports by sdtapi_U.dll:
  // every call unloads one module library and loads the other.
  ExpectFlat([&](int i) {
    if (i % 100 == 0) lib.ClearCalls();
    return lib.Call("RDK_InitComm", i % 2 ? 1 : 1001) == 1;
  });
}

TEST(ReloadSoak, LoadReadUnloadCyclesLeakNoTlsSlotAndNoMemory) {
  LibraryFolder lib;
  lib.PutCardFile(SampleCardPath(L"resident"));
  ExpectFlat([&](int i) {
    if (i % 100 == 0) lib.ClearCalls();
    lib.Load();
    const bool read = lib.Call("RDK_InitComm", 1001) == 1 && lib.Call("RDK_Read_Content", 1) == 1 &&
                      lib.Call("RDK_CloseComm") == 1;
    lib.Unload();
    return read;
  });
}

}  // namespace
}  // namespace idmod::test
