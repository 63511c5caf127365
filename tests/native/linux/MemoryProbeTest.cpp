// Every method of the Linux memory probe judges pages of known protection alike: the per-address
// query, the mapping list of older kernels and the kernel-copy fallback where /proc cannot be read.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/posix/MemoryProbeMethod.h"
#include "core/memory/MemoryProbe.h"

namespace idmod {
namespace {

class ProbeMethods : public ::testing::TestWithParam<ProbeMethod> {
 protected:
  void SetUp() override {
    UseProbeMethodForTesting(GetParam());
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
    UseProbeMethodForTesting(ProbeMethod::kMappingQuery);
  }
  char* Writable() const { return base_; }
  char* ReadOnly() const { return base_ + page_; }
  char* NoAccess() const { return base_ + 2 * page_; }
  size_t page_ = 0;
  char* base_ = nullptr;
};

TEST_P(ProbeMethods, EachPageIsJudgedByItsProtection) {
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

TEST_P(ProbeMethods, TextIsMeasuredUpToItsTerminatorAndNotIntoAPageWithoutAccess) {
  size_t length = 0;
  ASSERT_TRUE(HostTextLength(Writable(), length));
  EXPECT_EQ(length, page_ - 1);
  // The read-only page holds no terminator and runs into the page without access.
  EXPECT_FALSE(HostTextLength(ReadOnly() + page_ - 4, length));
  EXPECT_FALSE(HostTextLength(nullptr, length));
}

// A large range takes the mapping list where small ones are copied; a page without access at its
// end refuses it.
TEST_P(ProbeMethods, ALargeRangeEndingInAPageWithoutAccessIsRefused) {
  constexpr size_t kPages = 40;
  char* large = static_cast<char*>(
      mmap(nullptr, kPages * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(large, MAP_FAILED);
  mprotect(large + (kPages - 1) * page_, page_, PROT_NONE);
  EXPECT_TRUE(HostRangeWritable(large, (kPages - 1) * page_));
  EXPECT_FALSE(HostRangeWritable(large, kPages * page_));
  EXPECT_FALSE(HostRangeReadable(large + page_, (kPages - 1) * page_));
  munmap(large, kPages * page_);
}

std::string MethodName(const ::testing::TestParamInfo<ProbeMethod>& info) {
  switch (info.param) {
    case ProbeMethod::kMappingQuery:
      return "MappingQuery";
    case ProbeMethod::kCopiesAndList:
      return "CopiesAndList";
    case ProbeMethod::kMappingList:
      return "MappingList";
    case ProbeMethod::kKernelCopy:
      return "KernelCopy";
  }
  return "Unknown";
}

INSTANTIATE_TEST_SUITE_P(Methods, ProbeMethods,
                         ::testing::Values(ProbeMethod::kMappingQuery, ProbeMethod::kCopiesAndList,
                                           ProbeMethod::kMappingList, ProbeMethod::kKernelCopy),
                         MethodName);

}  // namespace
}  // namespace idmod
