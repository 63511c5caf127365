// The buffer contract of every accessor, with host buffers that end right before a page without
// access: nothing is ever written past the declared size, a size too small or a buffer smaller
// than its declared size gives 0 and leaves buffer and size alone, an exact size delivers, and a
// generous size is set to the count delivered. Then the int accessors on ints at a page's end.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "CardExports.h"
#include "ExportsHost.h"

namespace idmod::exports {
namespace {

constexpr uint8_t kFill = 0xCC;
// Room for the largest thing any accessor delivers (a face's Base64 text).
constexpr int kGenerous = 1 << 20;

using BufferExport = int(IDMOD_CALL*)(void* buffer, int* size);

struct Reply {
  int result = 0;
  int size = 0;                 // the size int after the call
  std::vector<uint8_t> buffer;  // the whole buffer, prefilled with kFill
};

Reply Call(const HostFolder& folder, const std::string& name, int declared) {
  Reply reply;
  reply.buffer.assign(static_cast<size_t>(declared), kFill);
  reply.size = declared;
  reply.result = folder.Export<BufferExport>(name.c_str())(reply.buffer.data(), &reply.size);
  return reply;
}

// One folder for every case: the sample card read in mode 1, so the faces' texts are there too.
class AccessorBufferContract : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new HostFolder;
    folder_->PutSampleCard("resident");
    folder_->Load();
    ASSERT_EQ(IDMOD_FN(*folder_, RDK_InitComm)(1001), 1);
    ASSERT_EQ(IDMOD_FN(*folder_, RDK_Read_Content)(IDMOD_READ_MODE_FULL), 1);
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  // What the export delivers into a roomy buffer, and how many bytes that is (the photo block's
  // size int is left as it was: it delivers its 1024 bytes).
  static int Need(const std::string& name, Reply* reference = nullptr) {
    const Reply reply = Call(*folder_, name, kGenerous);
    EXPECT_EQ(1, reply.result) << name;
    if (reference != nullptr) *reference = reply;
    return name == "GetWltData" ? 1024 : reply.size;
  }
  int Guarded(const std::string& name, EdgeBuffer& buffer, int* size) {
    return folder_->Export<BufferExport>(name.c_str())(buffer.Data(), size);
  }
  static inline HostFolder* folder_ = nullptr;
};

TEST_F(AccessorBufferContract, NullBufferOrNullSizeGivesZero) {
  for (const std::string& name : CardBufferExports()) {
    SCOPED_TRACE(name);
    const int need = Need(name);
    const auto fn = folder_->Export<BufferExport>(name.c_str());
    int size = need;
    EXPECT_EQ(0, fn(nullptr, &size));
    EXPECT_EQ(need, size);
    std::vector<uint8_t> buffer(static_cast<size_t>(need), kFill);
    EXPECT_EQ(0, fn(buffer.data(), nullptr));
    EXPECT_EQ(std::vector<uint8_t>(static_cast<size_t>(need), kFill), buffer);
  }
}

TEST_F(AccessorBufferContract, SizeTooSmallGivesZeroAndTouchesNothing) {
  for (const std::string& name : CardBufferExports()) {
    SCOPED_TRACE(name);
    const int need = Need(name);
    for (int declared : {need - 1, 0, -1}) {
      EdgeBuffer buffer(static_cast<size_t>(std::max(declared, 0)), kFill);
      int size = declared;
      EXPECT_EQ(0, Guarded(name, buffer, &size)) << declared;
      EXPECT_EQ(declared, size);
      EXPECT_TRUE(buffer.Untouched()) << declared;
    }
  }
}

TEST_F(AccessorBufferContract, ExactSizeDelivers) {
  for (const std::string& name : CardBufferExports()) {
    SCOPED_TRACE(name);
    Reply reference;
    const int need = Need(name, &reference);
    EdgeBuffer buffer(static_cast<size_t>(need), kFill);
    int size = need;
    ASSERT_EQ(1, Guarded(name, buffer, &size));
    EXPECT_EQ(need, size);
    EXPECT_EQ(std::vector<uint8_t>(reference.buffer.begin(), reference.buffer.begin() + need),
              buffer.Bytes());
  }
}

// A size declared past the buffer's real end fails the write probe.
TEST_F(AccessorBufferContract, SizeLargerThanTheBufferGivesZero) {
  for (const std::string& name : CardBufferExports()) {
    SCOPED_TRACE(name);
    const int need = Need(name);
    for (const Access beyond : {Access::kNone, Access::kReadOnly}) {
      EdgeBuffer buffer(static_cast<size_t>(need), kFill, beyond);
      int size = need + 1;
      EXPECT_EQ(0, Guarded(name, buffer, &size));
      EXPECT_EQ(need + 1, size);
      EXPECT_TRUE(buffer.Untouched());
    }
  }
}

TEST_F(AccessorBufferContract, GenerousSizeIsSetToTheDeliveredCount) {
  for (const std::string& name : CardBufferExports()) {
    SCOPED_TRACE(name);
    Reply reference;
    Need(name, &reference);
    if (name == "GetWltData") {
      EXPECT_EQ(kGenerous, reference.size) << "the photo block's size int is left as it was";
      continue;
    }
    EXPECT_LT(reference.size, kGenerous);
    EXPECT_TRUE(std::all_of(reference.buffer.begin() + reference.size, reference.buffer.end(),
                            [](uint8_t b) { return b == kFill; }));
  }
}

class ValueContract : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new HostFolder;
    folder_->PutSampleCard("permit-hk");
    folder_->Load();
    ASSERT_EQ(IDMOD_FN(*folder_, RDK_InitComm)(1001), 1);
    ASSERT_EQ(IDMOD_FN(*folder_, RDK_Read_Content)(IDMOD_READ_MODE_NO_FILES), 1);
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  static inline HostFolder* folder_ = nullptr;
};

TEST_F(ValueContract, SexCodeIntoAnIntAtAPagesEnd) {
  const auto getSexCode = IDMOD_FN(*folder_, GetSexCode);
  EdgeBuffer value(sizeof(int), kFill);
  int size = 4;
  ASSERT_EQ(1, getSexCode(reinterpret_cast<int*>(value.Data()), &size));
  EXPECT_EQ(std::stoi(SampleCardValue("permit-hk", "SexCode")),
            *reinterpret_cast<int*>(value.Data()));

  EdgeBuffer untouched(sizeof(int), kFill);
  size = 8;
  EXPECT_EQ(0, getSexCode(reinterpret_cast<int*>(untouched.Data()), &size));
  EXPECT_TRUE(untouched.Untouched());
  size = 4;
  EXPECT_EQ(0, getSexCode(nullptr, &size));
  EXPECT_EQ(0, getSexCode(reinterpret_cast<int*>(untouched.Data()), nullptr));
  EXPECT_TRUE(untouched.Untouched());
}

TEST_F(ValueContract, IssueCountIntoAnIntAtAPagesEndOrNowhere) {
  for (const char* name : {"GetIssuesNum", "GetIssuesNumU"}) {
    const auto fn = folder_->Export<int(IDMOD_CALL*)(int*)>(name);
    EdgeBuffer value(sizeof(int), kFill);
    ASSERT_EQ(1, fn(reinterpret_cast<int*>(value.Data()))) << name;
    EXPECT_EQ(std::stoi(SampleCardValue("permit-hk", "IssuesNum")),
              *reinterpret_cast<int*>(value.Data()))
        << name;
    EXPECT_EQ(0, fn(nullptr)) << name;
  }
}

// An int whose last bytes lie on the page beyond: 0, and nothing touched.
TEST_F(ValueContract, IntsRunningIntoTheNextPageGiveZero) {
  const auto getSexCode = IDMOD_FN(*folder_, GetSexCode);
  for (const Access beyond : {Access::kNone, Access::kReadOnly}) {
    EdgeBuffer value(2, kFill, beyond);
    int size = 4;
    EXPECT_EQ(0, getSexCode(reinterpret_cast<int*>(value.Data()), &size));
    for (const char* name : {"GetIssuesNum", "GetIssuesNumU"}) {
      EXPECT_EQ(0, folder_->Export<int(IDMOD_CALL*)(int*)>(name)(
                       reinterpret_cast<int*>(value.Data())))
          << name;
    }
    EXPECT_TRUE(value.Untouched());
  }
}

}  // namespace
}  // namespace idmod::exports
