// RDK_Read_SDT where Windows has pages of its own kinds: size ints and paths that run into a guard
// page (which must stay armed) or lie on execute-read pages. The rest of the raw read runs on
// every build from the export suite (tests/exports).
#include <gtest/gtest.h>

#include <cstring>

#include "ExportsHost.h"
#include "GuardedBuffer.h"
#include "HostPages.h"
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
  test::GuardedBuffer text;
  test::GuardedBuffer fingerprint;
  int textSize;
  int fingerprintSize;
};

// The size ints are only read: one on a read-only page serves, one that runs
// into a guard page gives -4 with the page still armed and the reader unasked.
TEST(RawRead, SizeIntsAreReadWithoutTouchingTheirPages) {
  auto lib = LoadedFolder();
  auto rawRead = lib->Export<RawReadExport>("RDK_Read_SDT");
  lib->PutCard(FixtureBytes(CardOfKind(Kind::kResident)));
  const std::string path = HostPath(lib->File("raw.bmp"));
  struct Case {
    bool textSizePlaced;  // else the fingerprint size
    DWORD second;         // protection of the page where the int ends
    int expected;
  };
  for (const Case& c : {Case{true, PAGE_READONLY, 0}, Case{false, PAGE_READONLY, 0},
                        Case{true, PAGE_READWRITE | PAGE_GUARD, -4},
                        Case{false, PAGE_READWRITE | PAGE_GUARD, -4}}) {
    SCOPED_TRACE(testing::Message() << c.textSizePlaced << " " << std::hex << c.second);
    test::HostPages pages(test::PageBacking::kPrivate, {PAGE_READONLY, c.second});
    int* placed = reinterpret_cast<int*>(pages.Start(1) - 2);
    const int declared = c.textSizePlaced ? 256 : 1024;
    std::memcpy(placed, &declared, sizeof declared);
    pages.Protect();
    RawBuffers b(256, 256, 1024, 1024);
    lib->ClearCalls();
    RemoveFile(lib->File("raw.bmp"));
    EXPECT_EQ(c.expected,
              rawRead(path.c_str(), b.text.Data(), c.textSizePlaced ? placed : &b.textSize,
                      b.fingerprint.Data(), c.textSizePlaced ? &b.fingerprintSize : placed));
    EXPECT_EQ(c.second, pages.ProtectionOf(1));
    EXPECT_EQ(c.expected == 0, fs::exists(lib->File("raw.bmp")));
    EXPECT_EQ(c.expected == 0, !b.text.Untouched());
    EXPECT_EQ(c.expected == 0 ? 1u : 0u, lib->CallsTo("SDT_ReadBaseFPMsg").size());
  }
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
  const std::string path = HostPath(lib->File("across-the-boundary.bmp"));
  const size_t before = path.size() / 2;
  test::HostPages pages(test::PageBacking::kPrivate, {c.first, c.second}, 'x');
  char* placed = reinterpret_cast<char*>(pages.Start(1) - before);
  std::memcpy(placed, path.c_str(), c.terminated ? path.size() + 1 : before);
  pages.Protect();

  RawBuffers b(256, 256, 1024, 1024);
  EXPECT_EQ(0, lib->Export<RawReadExport>("RDK_Read_SDT")(
                   placed, b.text.Data(), &b.textSize, b.fingerprint.Data(), &b.fingerprintSize));
  EXPECT_EQ(TextRecordOf(CardOfKind(Kind::kResident)), b.text.Bytes());
  EXPECT_EQ(c.terminated, fs::exists(lib->File("across-the-boundary.bmp")));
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
}  // namespace idmod::exports
