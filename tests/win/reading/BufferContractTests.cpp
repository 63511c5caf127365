// The buffer contract where Windows has pages of its own kinds: a PAGE_GUARD page right after the
// host's buffer (an exact size delivers, a size declared past the buffer gives 0, and the guard
// page is never touched: it stays armed), a page protected after a delivery, and the calling
// thread's stack with its guard page. The rest of the contract runs on every build from the
// export suite (tests/exports).
#include <gtest/gtest.h>

#include "GuardedBuffer.h"
#include "HostPages.h"
#include "CardExports.h"
#include "ExportsHost.h"
#include "TestCards.h"

namespace idmod::exports {
namespace {

using BufferExport = int(IDMOD_CALL*)(void* buffer, int* size);

using ValueExport = int(IDMOD_CALL*)(int* value, int* size);
using CountExport = int(IDMOD_CALL*)(int* value);

constexpr DWORD kGuardBeyond = PAGE_READWRITE | PAGE_GUARD;
// What may lie right after a host's buffer.
const DWORD kPagesBeyond[] = {PAGE_NOACCESS, kGuardBeyond};

class GuardPageContract
    : public SharedFolder<GuardPageContract, ::testing::TestWithParam<std::string>> {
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
    need_ = GetParam() == "GetWltData" ? 1024 : reference_.size;
    ASSERT_GT(need_, 0);
  }

  int CallGuarded(test::GuardedBuffer& buffer, int* size) {
    return lib_->Export<BufferExport>(GetParam().c_str())(buffer.Data(), size);
  }

  Reply reference_;
  int need_ = 0;
};

TEST_P(GuardPageContract, ExactSizeDeliversAndLeavesTheGuardArmed) {
  test::GuardedBuffer buffer(size_t(need_), kFill, kGuardBeyond);
  int size = need_;
  ASSERT_EQ(1, CallGuarded(buffer, &size));
  EXPECT_EQ(need_, size);
  EXPECT_EQ(Bytes(reference_.buffer.begin(), reference_.buffer.begin() + need_), buffer.Bytes());
  EXPECT_EQ(kGuardBeyond, buffer.BeyondProtection());
}

// A size declared past the buffer's real end fails the write probe, which learns the guard
// page's protection without touching it.
TEST_P(GuardPageContract, SizeLargerThanTheBufferGivesZeroAndLeavesTheGuardArmed) {
  test::GuardedBuffer buffer(size_t(need_), kFill, kGuardBeyond);
  int size = need_ + 1;
  EXPECT_EQ(0, CallGuarded(buffer, &size));
  EXPECT_EQ(need_ + 1, size);
  EXPECT_TRUE(buffer.Untouched());
  EXPECT_EQ(kGuardBeyond, buffer.BeyondProtection());
}

INSTANTIATE_TEST_SUITE_P(Accessors, GuardPageContract, ::testing::ValuesIn(CardBufferExports()),
                         [](const auto& info) { return info.param; });

class ValueContract : public SharedFolder<ValueContract> {
 public:
  static void ReadFirstCard() {
    ASSERT_EQ(1, ReadCard(*lib_, FixtureBytes(CardOfKind(Kind::kPermit)), 3));
  }
};

// An int whose last bytes lie on the guard page: 0, nothing touched, the guard still armed.
TEST_F(ValueContract, IntsRunningIntoAGuardPageGiveZero) {
  test::GuardedBuffer value(2, kFill, kGuardBeyond);
  int size = 4;
  EXPECT_EQ(0, lib_->Export<ValueExport>("GetSexCode")(reinterpret_cast<int*>(value.Data()), &size));
  for (const char* name : {"GetIssuesNum", "GetIssuesNumU"}) {
    EXPECT_EQ(0, lib_->Export<CountExport>(name)(reinterpret_cast<int*>(value.Data()))) << name;
  }
  EXPECT_TRUE(value.Untouched());
  EXPECT_EQ(kGuardBeyond, value.BeyondProtection());
}

// A page the host protects after the library has already delivered into it is refused on the
// next call, untouched: what was learnt of a page in one call is not trusted in the next.
TEST_F(ValueContract, APageProtectedAfterADeliveryIsRefusedUntouched) {
  auto getSexCode = lib_->Export<ValueExport>("GetSexCode");
  for (DWORD later : kPagesBeyond) {
    test::HostPages pages(test::PageBacking::kPrivate, {PAGE_READWRITE});
    pages.Protect();
    int* value = reinterpret_cast<int*>(pages.Start(0));
    int size = 4;
    ASSERT_EQ(1, getSexCode(value, &size)) << std::hex << later;
    DWORD before = 0;
    ASSERT_TRUE(VirtualProtect(pages.Start(0), test::HostPages::PageSize(), later, &before));
    size = 4;
    EXPECT_EQ(0, getSexCode(value, &size)) << std::hex << later;
    EXPECT_EQ(later, pages.ProtectionOf(0));
    DWORD restored = 0;
    VirtualProtect(pages.Start(0), test::HostPages::PageSize(), PAGE_READWRITE, &restored);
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
}  // namespace idmod::exports
