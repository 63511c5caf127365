// Both methods of the Linux memory probe judge pages of known protection alike: the mapping list
// and the kernel-copy fallback that serves where /proc cannot be read.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include "posix/MemoryProbeMethod.h"
#include "shell/MemoryProbe.h"

namespace idmod {
namespace {

class ProbeMethod : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    UseKernelCopyProbeForTesting(GetParam());
    page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    base_ = static_cast<char*>(
        mmap(nullptr, 3 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    std::memset(base_, 'x', 3 * page_);
    base_[page_ - 1] = '\0';
    mprotect(base_ + page_, page_, PROT_READ);
    mprotect(base_ + 2 * page_, page_, PROT_NONE);
  }
  void TearDown() override {
    munmap(base_, 3 * page_);
    UseKernelCopyProbeForTesting(false);
  }
  char* Writable() const { return base_; }
  char* ReadOnly() const { return base_ + page_; }
  char* NoAccess() const { return base_ + 2 * page_; }
  size_t page_ = 0;
  char* base_ = nullptr;
};

TEST_P(ProbeMethod, EachPageIsJudgedByItsProtection) {
  EXPECT_TRUE(HostRangeWritable(Writable(), page_));
  EXPECT_TRUE(HostRangeReadable(Writable(), page_));
  EXPECT_FALSE(HostRangeWritable(ReadOnly(), 16));
  EXPECT_TRUE(HostRangeReadable(ReadOnly(), page_));
  EXPECT_FALSE(HostRangeReadable(NoAccess(), 1));
  EXPECT_FALSE(HostRangeWritable(NoAccess(), 1));
  // Ranges that run from one page into the next take the weaker of the two.
  EXPECT_FALSE(HostRangeWritable(Writable() + page_ - 8, 16));
  EXPECT_TRUE(HostRangeReadable(Writable() + page_ - 8, 16));
  EXPECT_FALSE(HostRangeReadable(ReadOnly() + page_ - 8, 16));
  HostMemoryProbe probe;
  EXPECT_TRUE(probe.Writable(Writable(), 64));
  EXPECT_FALSE(probe.Writable(ReadOnly(), 64));
  EXPECT_TRUE(probe.Readable(ReadOnly(), 64));
  // The fallback rewrites the range's own bytes: nothing changes.
  EXPECT_EQ(Writable()[0], 'x');
}

TEST_P(ProbeMethod, TextIsMeasuredUpToItsTerminatorAndNotIntoAPageWithoutAccess) {
  size_t length = 0;
  ASSERT_TRUE(HostTextLength(Writable(), length));
  EXPECT_EQ(length, page_ - 1);
  // The read-only page holds no terminator and runs into the page without access.
  EXPECT_FALSE(HostTextLength(ReadOnly() + page_ - 4, length));
  EXPECT_FALSE(HostTextLength(nullptr, length));
}

INSTANTIATE_TEST_SUITE_P(Methods, ProbeMethod, ::testing::Values(false, true),
                         [](const auto& info) {
                           return info.param ? "KernelCopy" : "MappingList";
                         });

}  // namespace
}  // namespace idmod
