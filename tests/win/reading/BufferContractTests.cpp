// The buffer contract of every accessor, with host buffers that end at a
// no-access or a PAGE_GUARD page: nothing is ever written past the declared
// size, a size too small or a buffer smaller than its declared size gives 0
// and leaves buffer and size alone, an exact size delivers, and a guard page
// beyond the buffer is never touched (it stays armed).
#include <gtest/gtest.h>

#include "AccessorCalls.h"
#include "GuardedBuffer.h"
#include "HostPages.h"
#include "ReaderFolder.h"
#include "TestCards.h"

namespace idmod::test {
namespace {

using ValueExport = int(__stdcall*)(int* value, int* size);
using CountExport = int(__stdcall*)(int* value);

// What may lie right after a host's buffer.
const DWORD kPagesBeyond[] = {PAGE_NOACCESS, PAGE_READWRITE | PAGE_GUARD};

class BufferContract : public SharedFolder<BufferContract, ::testing::TestWithParam<std::string>> {
 public:
  // A mode-1 read, so that the faces' Base64 texts are there as well.
  static void ReadFirstCard() {
    ASSERT_EQ(1, ReadCard(*lib_, FixtureBytes(CardOfKind(Kind::kResident)), 1));
  }

 protected:
  // What the export delivers into a roomy buffer, and how many bytes that is.
  void SetUp() override {
    reference_ = CallBufferExport(*lib_, GetParam());
    ASSERT_EQ(1, reference_.result);
    keepsSize_ = GetParam() == "GetWltData";
    need_ = keepsSize_ ? 1024 : reference_.size;
    ASSERT_GT(need_, 0);
  }

  int CallGuarded(GuardedBuffer& buffer, int* size) {
    return lib_->Export<BufferExport>(GetParam().c_str())(buffer.Data(), size);
  }

  Reply reference_;
  int need_ = 0;
  bool keepsSize_ = false;
};

TEST_P(BufferContract, NullBufferOrNullSizeGivesZero) {
  auto fn = lib_->Export<BufferExport>(GetParam().c_str());
  int size = need_;
  EXPECT_EQ(0, fn(nullptr, &size));
  EXPECT_EQ(need_, size);
  Bytes buffer(size_t(need_), kFill);
  EXPECT_EQ(0, fn(buffer.data(), nullptr));
  EXPECT_EQ(Bytes(size_t(need_), kFill), buffer);
}

TEST_P(BufferContract, SizeTooSmallGivesZeroAndTouchesNothing) {
  for (int declared : {need_ - 1, 0, -1}) {
    GuardedBuffer buffer(size_t(std::max(declared, 0)), kFill);
    int size = declared;
    EXPECT_EQ(0, CallGuarded(buffer, &size)) << declared;
    EXPECT_EQ(declared, size);
    EXPECT_TRUE(buffer.Untouched()) << declared;
  }
}

TEST_P(BufferContract, ExactSizeDelivers) {
  for (DWORD beyond : kPagesBeyond) {
    GuardedBuffer buffer(size_t(need_), kFill, beyond);
    int size = need_;
    ASSERT_EQ(1, CallGuarded(buffer, &size)) << std::hex << beyond;
    EXPECT_EQ(need_, size);
    EXPECT_EQ(Bytes(reference_.buffer.begin(), reference_.buffer.begin() + need_), buffer.Bytes());
    EXPECT_EQ(beyond, buffer.BeyondProtection());
  }
}

// A size declared past the buffer's real end fails the write probe.
TEST_P(BufferContract, SizeLargerThanTheBufferGivesZero) {
  for (DWORD beyond : kPagesBeyond) {
    GuardedBuffer buffer(size_t(need_), kFill, beyond);
    int size = need_ + 1;
    EXPECT_EQ(0, CallGuarded(buffer, &size)) << std::hex << beyond;
    EXPECT_EQ(need_ + 1, size);
    EXPECT_TRUE(buffer.Untouched());
    EXPECT_EQ(beyond, buffer.BeyondProtection());
  }
}

TEST_P(BufferContract, GenerousSizeIsSetToTheDeliveredCount) {
  if (keepsSize_) {
    EXPECT_EQ(kGenerous, reference_.size) << "the photo block's size int is left as it was";
  } else {
    EXPECT_LT(reference_.size, kGenerous);
    EXPECT_TRUE(reference_.UntouchedFrom(size_t(reference_.size)));
  }
}

INSTANTIATE_TEST_SUITE_P(Accessors, BufferContract, ::testing::ValuesIn(CardBufferExports()),
                         [](const auto& info) { return info.param; });

class ValueContract : public SharedFolder<ValueContract> {
 public:
  static void ReadFirstCard() {
    ASSERT_EQ(1, ReadCard(*lib_, FixtureBytes(CardOfKind(Kind::kPermit)), 3));
  }

 protected:
};

TEST_F(ValueContract, SexCodeIntoAGuardedInt) {
  auto getSexCode = lib_->Export<ValueExport>("GetSexCode");
  GuardedBuffer value(sizeof(int), kFill);
  int size = 4;
  ASSERT_EQ(1, getSexCode(value.As<int>(), &size));
  EXPECT_EQ(CardOfKind(Kind::kPermit).sexCode, *value.As<int>());

  GuardedBuffer untouched(sizeof(int), kFill);
  size = 8;
  EXPECT_EQ(0, getSexCode(untouched.As<int>(), &size));
  EXPECT_TRUE(untouched.Untouched());
  size = 4;
  EXPECT_EQ(0, getSexCode(nullptr, &size));
  EXPECT_EQ(0, getSexCode(untouched.As<int>(), nullptr));
  EXPECT_TRUE(untouched.Untouched());
}

TEST_F(ValueContract, IssueCountIntoAGuardedIntOrNowhere) {
  for (const char* name : {"GetIssuesNum", "GetIssuesNumU"}) {
    auto fn = lib_->Export<CountExport>(name);
    GuardedBuffer value(sizeof(int), kFill);
    ASSERT_EQ(1, fn(value.As<int>())) << name;
    EXPECT_EQ(CardOfKind(Kind::kPermit).issuesNum, *value.As<int>()) << name;
    EXPECT_EQ(0, fn(nullptr)) << name;
  }
}

// An int whose last bytes lie on the page beyond: 0, and nothing touched.
TEST_F(ValueContract, IntsRunningIntoTheNextPageGiveZero) {
  auto getSexCode = lib_->Export<ValueExport>("GetSexCode");
  for (DWORD beyond : kPagesBeyond) {
    GuardedBuffer value(2, kFill, beyond);
    int size = 4;
    EXPECT_EQ(0, getSexCode(reinterpret_cast<int*>(value.Data()), &size)) << std::hex << beyond;
    for (const char* name : {"GetIssuesNum", "GetIssuesNumU"}) {
      EXPECT_EQ(0, lib_->Export<CountExport>(name)(reinterpret_cast<int*>(value.Data()))) << name;
    }
    EXPECT_TRUE(value.Untouched());
    EXPECT_EQ(beyond, value.BeyondProtection());
  }
}

// A page the host protects after the library has already delivered into it is refused on the
// next call, untouched: what was learnt of a page in one call is not trusted in the next.
TEST_F(ValueContract, APageProtectedAfterADeliveryIsRefusedUntouched) {
  auto getSexCode = lib_->Export<ValueExport>("GetSexCode");
  for (DWORD later : kPagesBeyond) {
    HostPages pages(PageBacking::kPrivate, {PAGE_READWRITE});
    pages.Protect();
    int* value = reinterpret_cast<int*>(pages.Start(0));
    int size = 4;
    ASSERT_EQ(1, getSexCode(value, &size)) << std::hex << later;
    DWORD before = 0;
    ASSERT_TRUE(VirtualProtect(pages.Start(0), HostPages::PageSize(), later, &before));
    size = 4;
    EXPECT_EQ(0, getSexCode(value, &size)) << std::hex << later;
    EXPECT_EQ(later, pages.ProtectionOf(0));
    DWORD restored = 0;
    VirtualProtect(pages.Start(0), HostPages::PageSize(), PAGE_READWRITE, &restored);
  }
}

const NT_TIB* CallingThreadBlock() {
  NT_TIB* self = nullptr;
#if defined(_WIN64)
  __asm__("movq %%gs:0x30, %0" : "=r"(self));
#else
  __asm__("movl %%fs:0x18, %0" : "=r"(self));
#endif
  return self;
}

// The calling thread's own stack: a buffer in its committed part delivers, and one in the guard
// page below it is refused with the guard page still armed.
TEST_F(ValueContract, TheCallingThreadsStackDeliversAboveItsGuardPageOnly) {
  auto getSexCode = lib_->Export<ValueExport>("GetSexCode");
  int onStack = 0;
  int size = 4;
  ASSERT_EQ(1, getSexCode(&onStack, &size));
  EXPECT_EQ(CardOfKind(Kind::kPermit).sexCode, onStack);
  // The refusing path once before the stack's bounds are taken, so that no deeper call moves the
  // guard page below them.
  size = 8;
  EXPECT_EQ(0, getSexCode(&onStack, &size));

  const NT_TIB* block = CallingThreadBlock();
  auto* belowCommitted = static_cast<uint8_t*>(block->StackLimit) - 64;
  MEMORY_BASIC_INFORMATION info = {};
  ASSERT_EQ(sizeof info, VirtualQuery(belowCommitted, &info, sizeof info));
  const bool guarded = info.State == MEM_COMMIT && (info.Protect & PAGE_GUARD) != 0;
  ASSERT_TRUE(guarded || info.State != MEM_COMMIT || (info.Protect & PAGE_NOACCESS) != 0)
      << std::hex << info.State << " " << info.Protect;
  size = 4;
  EXPECT_EQ(0, getSexCode(reinterpret_cast<int*>(belowCommitted), &size));
  // An int from the last committed bytes into the page below.
  EXPECT_EQ(0, getSexCode(reinterpret_cast<int*>(static_cast<uint8_t*>(block->StackLimit) - 2),
                          &size));
  MEMORY_BASIC_INFORMATION after = {};
  ASSERT_EQ(sizeof after, VirtualQuery(belowCommitted, &after, sizeof after));
  EXPECT_EQ(info.Protect, after.Protect);
}

}  // namespace
}  // namespace idmod::test
