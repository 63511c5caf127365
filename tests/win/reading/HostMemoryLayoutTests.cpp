// Host buffers and size ints that lie across the boundary of two memory
// regions: an accessor delivers only when both regions may be written, and a
// guard, no-access, read-only or uncommitted page on either side gives 0 with
// nothing touched and a guard page still armed.
#include <gtest/gtest.h>

#include <cstring>

#include "HostPages.h"
#include "CardExports.h"
#include "ExportsHost.h"
#include "TestCards.h"

namespace idmod::exports {
namespace {

using BufferExport = int(IDMOD_CALL*)(void* buffer, int* size);

constexpr DWORD kGuarded = PAGE_READWRITE | PAGE_GUARD;
constexpr DWORD kGuardedCopy = PAGE_WRITECOPY | PAGE_GUARD;
constexpr DWORD kReserved = 0;

enum class Placed { kBuffer, kSizeInt };

struct Layout {
  const char* label;
  Placed placed;
  test::PageBacking backing;
  DWORD first;   // the page where the buffer or int begins
  DWORD second;  // the page where it ends
  bool delivers;
};

void PrintTo(const Layout& c, std::ostream* os) { *os << c.label; }

bool Readable(DWORD protection) {
  return protection != kReserved && (protection & (PAGE_GUARD | PAGE_NOACCESS)) == 0;
}

class HostMemoryLayout : public SharedFolder<HostMemoryLayout, ::testing::TestWithParam<Layout>> {
 public:
  static void ReadFirstCard() {
    ASSERT_EQ(1, ReadCard(*lib_, FixtureBytes(CardOfKind(Kind::kResident)), 1));
  }

 protected:
};

// A text, a block and a Base64 text: small, a page's quarter and several pages.
const char* const kExports[] = {"GetPeopleAddressU", "GetFPDate", "Getbase64BMPData"};

TEST_P(HostMemoryLayout, DeliversOnlyWhenBothRegionsMayBeWritten) {
  const Layout& c = GetParam();
  for (const char* name : kExports) {
    SCOPED_TRACE(name);
    const Reply reference = CallBufferExport(*lib_, name);
    ASSERT_EQ(1, reference.result);
    const int need = reference.size;
    const size_t page = test::HostPages::PageSize();
    // Enough pages for the whole buffer on the second side of the boundary.
    std::vector<DWORD> protections{c.first};
    protections.resize(1 + (size_t(need) + page - 1) / page, c.second);
    test::HostPages pages(c.backing, protections, kFill);

    Bytes room(size_t(need), kFill);
    uint8_t* buffer = room.data();
    int held = need;
    int* size = &held;
    if (c.placed == Placed::kBuffer) {
      // Half a text or at most one byte short of a page before the boundary.
      buffer = pages.Start(1) - std::min<size_t>(size_t(need + 1) / 2, page - 1);
    } else {
      size = reinterpret_cast<int*>(pages.Start(1) - 2);
      std::memcpy(size, &need, sizeof need);
    }
    // What a refusal must leave: every page that can be read afterwards, as it was placed.
    std::vector<Bytes> placedPages;
    for (size_t i = 0; i < protections.size(); ++i) {
      const uint8_t* from = pages.Start(i);
      placedPages.push_back(Readable(protections[i]) ? Bytes(from, from + page) : Bytes());
    }
    pages.Protect();

    const int result = lib_->Export<BufferExport>(name)(buffer, size);
    EXPECT_EQ(c.delivers ? 1 : 0, result);
    if (c.delivers) {
      int delivered = 0;
      std::memcpy(&delivered, size, sizeof delivered);
      EXPECT_EQ(need, delivered);
      EXPECT_EQ(reference.Delivered(), Bytes(buffer, buffer + need));
      continue;
    }
    for (size_t i = 0; i < protections.size(); ++i) {
      EXPECT_EQ(protections[i] == kReserved ? 0u : protections[i], pages.ProtectionOf(i)) << i;
      if (!Readable(protections[i])) continue;
      const uint8_t* from = pages.Start(i);
      EXPECT_EQ(placedPages[i], Bytes(from, from + page)) << i;
    }
    if (c.placed == Placed::kSizeInt) {
      EXPECT_EQ(Bytes(size_t(need), kFill), room);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostMemoryLayout,
    ::testing::Values(Layout{"ReadWriteThenExecuteReadWrite", Placed::kBuffer,
                             test::PageBacking::kPrivate, PAGE_READWRITE, PAGE_EXECUTE_READWRITE, true},
                      Layout{"ExecuteReadWriteThenReadWrite", Placed::kBuffer,
                             test::PageBacking::kPrivate, PAGE_EXECUTE_READWRITE, PAGE_READWRITE, true},
                      Layout{"WriteCopyThenExecuteWriteCopy", Placed::kBuffer,
                             test::PageBacking::kCopyOnWriteView, PAGE_WRITECOPY, PAGE_EXECUTE_WRITECOPY,
                             true},
                      Layout{"ReadWriteThenGuard", Placed::kBuffer, test::PageBacking::kPrivate,
                             PAGE_READWRITE, kGuarded, false},
                      Layout{"GuardThenReadWrite", Placed::kBuffer, test::PageBacking::kPrivate, kGuarded,
                             PAGE_READWRITE, false},
                      Layout{"WriteCopyThenGuard", Placed::kBuffer, test::PageBacking::kCopyOnWriteView,
                             PAGE_WRITECOPY, kGuardedCopy, false},
                      Layout{"ReadWriteThenReadOnly", Placed::kBuffer, test::PageBacking::kPrivate,
                             PAGE_READWRITE, PAGE_READONLY, false},
                      Layout{"ReadOnlyThenReadWrite", Placed::kBuffer, test::PageBacking::kPrivate,
                             PAGE_READONLY, PAGE_READWRITE, false},
                      Layout{"ReadWriteThenExecuteRead", Placed::kBuffer, test::PageBacking::kPrivate,
                             PAGE_READWRITE, PAGE_EXECUTE_READ, false},
                      Layout{"ReadWriteThenNoAccess", Placed::kBuffer, test::PageBacking::kPrivate,
                             PAGE_READWRITE, PAGE_NOACCESS, false},
                      Layout{"ReadWriteThenUncommitted", Placed::kBuffer, test::PageBacking::kPrivate,
                             PAGE_READWRITE, kReserved, false},
                      Layout{"SizeIntAcrossTwoWritableRegions", Placed::kSizeInt,
                             test::PageBacking::kPrivate, PAGE_READWRITE, PAGE_EXECUTE_READWRITE, true},
                      Layout{"SizeIntAcrossWriteCopyRegions", Placed::kSizeInt,
                             test::PageBacking::kCopyOnWriteView, PAGE_EXECUTE_WRITECOPY, PAGE_WRITECOPY,
                             true},
                      Layout{"SizeIntRunningIntoGuard", Placed::kSizeInt, test::PageBacking::kPrivate,
                             PAGE_READWRITE, kGuarded, false},
                      Layout{"SizeIntRunningIntoReadOnly", Placed::kSizeInt, test::PageBacking::kPrivate,
                             PAGE_READWRITE, PAGE_READONLY, false}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace idmod::exports
