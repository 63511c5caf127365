// The buffer contract where a PAGE_GUARD page lies right after the host's buffer: an exact size
// delivers, a size declared past the buffer gives 0, and the guard page is never touched (it stays
// armed). The rest of the contract runs on every build from the export suite (tests/exports).
#include <gtest/gtest.h>

#include "AccessorCalls.h"
#include "GuardedBuffer.h"
#include "ReaderFolder.h"
#include "TestCards.h"

namespace idmod::test {
namespace {

using ValueExport = int(__stdcall*)(int* value, int* size);
using CountExport = int(__stdcall*)(int* value);

constexpr DWORD kGuardBeyond = PAGE_READWRITE | PAGE_GUARD;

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

  int CallGuarded(GuardedBuffer& buffer, int* size) {
    return lib_->Export<BufferExport>(GetParam().c_str())(buffer.Data(), size);
  }

  Reply reference_;
  int need_ = 0;
};

TEST_P(GuardPageContract, ExactSizeDeliversAndLeavesTheGuardArmed) {
  GuardedBuffer buffer(size_t(need_), kFill, kGuardBeyond);
  int size = need_;
  ASSERT_EQ(1, CallGuarded(buffer, &size));
  EXPECT_EQ(need_, size);
  EXPECT_EQ(Bytes(reference_.buffer.begin(), reference_.buffer.begin() + need_), buffer.Bytes());
  EXPECT_EQ(kGuardBeyond, buffer.BeyondProtection());
}

// A size declared past the buffer's real end fails the write probe, which learns the guard
// page's protection without touching it.
TEST_P(GuardPageContract, SizeLargerThanTheBufferGivesZeroAndLeavesTheGuardArmed) {
  GuardedBuffer buffer(size_t(need_), kFill, kGuardBeyond);
  int size = need_ + 1;
  EXPECT_EQ(0, CallGuarded(buffer, &size));
  EXPECT_EQ(need_ + 1, size);
  EXPECT_TRUE(buffer.Untouched());
  EXPECT_EQ(kGuardBeyond, buffer.BeyondProtection());
}

INSTANTIATE_TEST_SUITE_P(Accessors, GuardPageContract, ::testing::ValuesIn(CardBufferExports()),
                         [](const auto& info) { return info.param; });

class GuardPageValues : public SharedFolder<GuardPageValues> {
 public:
  static void ReadFirstCard() {
    ASSERT_EQ(1, ReadCard(*lib_, FixtureBytes(CardOfKind(Kind::kPermit)), 3));
  }
};

// An int whose last bytes lie on the guard page: 0, nothing touched, the guard still armed.
TEST_F(GuardPageValues, IntsRunningIntoAGuardPageGiveZero) {
  GuardedBuffer value(2, kFill, kGuardBeyond);
  int size = 4;
  EXPECT_EQ(0, lib_->Export<ValueExport>("GetSexCode")(reinterpret_cast<int*>(value.Data()), &size));
  for (const char* name : {"GetIssuesNum", "GetIssuesNumU"}) {
    EXPECT_EQ(0, lib_->Export<CountExport>(name)(reinterpret_cast<int*>(value.Data()))) << name;
  }
  EXPECT_TRUE(value.Untouched());
  EXPECT_EQ(kGuardBeyond, value.BeyondProtection());
}

}  // namespace
}  // namespace idmod::test
