// Every method of the Linux memory probe judges pages of known protection alike: the per-address
// query, the mapping list of older kernels and the kernel-copy fallback where /proc cannot be read.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/posix/MemoryProbeMethod.h"
#include "core/shell/MemoryProbe.h"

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

// What was learnt of a page in one check is not trusted in the next: the host may protect it in
// between.
TEST_P(ProbeMethods, APageMadeInaccessibleAfterACheckIsRefused) {
  ASSERT_TRUE(HostRangeWritable(Writable(), 64));
  HostMemoryProbe before;
  ASSERT_TRUE(before.Writable(Writable(), 64));
  mprotect(Writable(), page_, PROT_NONE);
  EXPECT_FALSE(HostRangeWritable(Writable(), 64));
  EXPECT_FALSE(HostRangeReadable(Writable(), 64));
  HostMemoryProbe after;
  EXPECT_FALSE(after.Writable(Writable(), 64));
  size_t length = 0;
  EXPECT_FALSE(HostTextLength(Writable(), length));
  mprotect(Writable(), page_, PROT_READ);
  EXPECT_FALSE(HostRangeWritable(Writable(), 64));
  EXPECT_TRUE(HostRangeReadable(Writable(), 64));
  mprotect(Writable(), page_, PROT_READ | PROT_WRITE);
}

// The calling thread's own stack is writable up to its top and no further, and the guard page
// below a thread's stack is refused.
TEST_P(ProbeMethods, TheCallingThreadsStackIsUsableWithinItsBoundsOnly) {
  struct Stack {
    size_t page;
    bool localWritable = false;
    bool pastTopWritable = true;
    bool guardWritable = true;
    bool guardReadable = true;
    bool intoGuardWritable = true;
  };
  auto judge = [](void* argument) -> void* {
    auto& stack = *static_cast<Stack*>(argument);
    char local[256] = {};
    stack.localWritable = HostRangeWritable(local, sizeof local);
    pthread_attr_t attributes;
    void* low = nullptr;
    size_t size = 0;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
      pthread_attr_getstack(&attributes, &low, &size);
      pthread_attr_destroy(&attributes);
    }
    char* top = static_cast<char*>(low) + size;
    stack.pastTopWritable = HostRangeWritable(top - 8, 16);
    char* guard = static_cast<char*>(low) - stack.page;
    stack.guardWritable = HostRangeWritable(guard, 16);
    stack.guardReadable = HostRangeReadable(guard, 16);
    stack.intoGuardWritable = HostRangeWritable(static_cast<char*>(low) - 8, 16);
    return nullptr;
  };
  constexpr size_t kStackPages = 64;
  char* memory = static_cast<char*>(mmap(nullptr, (kStackPages + 1) * page_,
                                         PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1,
                                         0));
  ASSERT_NE(memory, MAP_FAILED);
  // The page above the stack's top too, so that a range past the top meets no access.
  char* above = static_cast<char*>(mmap(memory + (kStackPages + 1) * page_, page_, PROT_NONE,
                                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0));
  mprotect(memory, page_, PROT_NONE);
  Stack stack{page_};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstack(&attributes, memory + page_, kStackPages * page_);
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attributes, judge, &stack), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  if (above != MAP_FAILED) munmap(above, page_);
  munmap(memory, (kStackPages + 1) * page_);
  EXPECT_TRUE(stack.localWritable);
  if (above != MAP_FAILED) {
    EXPECT_FALSE(stack.pastTopWritable);
  }
  EXPECT_FALSE(stack.guardWritable);
  EXPECT_FALSE(stack.guardReadable);
  EXPECT_FALSE(stack.intoGuardWritable);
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
