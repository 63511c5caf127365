// The fixed equipment name into a buffer short of a guard page, which must stay armed; the rest of
// the security module's identity and the equipment name runs on every build from the export
// suite (tests/exports).
#include <gtest/gtest.h>

#include "ExportsHost.h"
#include "GuardedBuffer.h"
#include "TestCards.h"

namespace idmod::exports {
namespace {

using AnsiIdentityExport = int(IDMOD_CALL*)(char*);

// Six bytes are written; a buffer with five before a guard page is refused, and the guard page
// stays armed.
TEST(EquipmentName, BufferShortOfItsSixBytesGivesZero) {
  auto lib = LoadedFolder(HostSetup(), false);
  const DWORD beyond = PAGE_READWRITE | PAGE_GUARD;
  test::GuardedBuffer buffer(5, 0xFF, beyond);
  EXPECT_EQ(0, lib->Export<AnsiIdentityExport>("GetEquipmentName")(buffer.As<char>()));
  EXPECT_TRUE(buffer.Untouched());
  EXPECT_EQ(beyond, buffer.BeyondProtection());
}

}  // namespace
}  // namespace idmod::exports
