// The buffer contract of the accessors on host memory of every kind: nothing is written and 0
// returned unless the buffer and its size int are writable for the declared size and the field
// fits. Then the last status, which follows the last error.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "ExportsHost.h"

namespace idmod::exports {
namespace {

class BufferContract : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.PutSampleCard("resident");
    folder_.Load();
    ASSERT_EQ(IDMOD_FN(folder_, RDK_InitComm)(1001), 1);
    ASSERT_EQ(IDMOD_FN(folder_, RDK_Read_Content)(IDMOD_READ_MODE_NO_FILES), 1);
  }
  int Name(char* buffer, int* size) { return IDMOD_FN(folder_, GetPeopleName)(buffer, size); }
  HostFolder folder_;
};

TEST_F(BufferContract, NullPointersAndNegativeOrShortSizesDeliverNothing) {
  char buffer[64];
  int needed = sizeof buffer;
  ASSERT_EQ(Name(buffer, &needed), 1);
  struct Case {
    const char* what;
    bool nullBuffer;
    bool nullSize;
    int size;
  } cases[] = {{"null buffer", true, false, 64},
               {"null size", false, true, 64},
               {"negative size", false, false, -1},
               {"size of zero", false, false, 0},
               {"one byte short", false, false, needed - 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::memset(buffer, 0x5A, sizeof buffer);
    int size = c.size;
    EXPECT_EQ(Name(c.nullBuffer ? nullptr : buffer, c.nullSize ? nullptr : &size), 0);
    EXPECT_EQ(size, c.size);
    EXPECT_EQ(buffer[0], 0x5A);
  }
}

TEST_F(BufferContract, MemoryThatCannotBeWrittenIsNeverTouched) {
  struct Case {
    const char* what;
    Access first;
    Access second;
    size_t fromEnd;  // the buffer starts this many bytes before the end of the first page
    int size;
  } cases[] = {
      {"read-only buffer", Access::kReadOnly, Access::kReadOnly, 64, 64},
      {"buffer without access", Access::kNone, Access::kNone, 64, 64},
      {"declared size runs into a page without access", Access::kReadWrite, Access::kNone, 8, 64},
      {"declared size runs into a read-only page", Access::kReadWrite, Access::kReadOnly, 8, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HostPages pages(c.first, c.second);
    int size = c.size;
    EXPECT_EQ(Name(pages.EndOfFirst(c.fromEnd), &size), 0);
    EXPECT_EQ(size, c.size);
  }
  // A writable buffer at the very end of a writable page, before an inaccessible one, serves.
  HostPages pages(Access::kReadWrite, Access::kNone);
  int size = 64;
  EXPECT_EQ(Name(pages.EndOfFirst(64), &size), 1);
  EXPECT_EQ(std::string(pages.EndOfFirst(64)).size() + 1, static_cast<size_t>(size));
}

TEST_F(BufferContract, ASizeIntThatCannotBeWrittenDeliversNothing) {
  HostPages pages(Access::kReadWrite, Access::kReadOnly);
  int* size = reinterpret_cast<int*>(pages.Second());
  char buffer[64] = {};
  EXPECT_EQ(Name(buffer, size), 0);
  EXPECT_EQ(buffer[0], 0);
}

TEST(BufferContractBeforeAnyRead, EveryAccessorDeliversNothingAndTheLastErrorSaysWhyForFaces) {
  HostFolder folder;
  folder.Load();
  char buffer[IDMOD_FIELD_SIZE];
  int size = sizeof buffer;
  EXPECT_EQ(IDMOD_FN(folder, GetPeopleName)(buffer, &size), 0);
  EXPECT_EQ(size, static_cast<int>(sizeof buffer));
  std::vector<unsigned char> face(1 << 20);
  int faceSize = static_cast<int>(face.size());
  EXPECT_EQ(IDMOD_FN(folder, Idmod_GetFaceImage)(0, 0, face.data(), &faceSize), 0);
  int moduleCode = -1;
  const std::string why = folder.LastError(&moduleCode);
  EXPECT_EQ(why.rfind("NoContent: ", 0), 0u) << why;
  EXPECT_EQ(moduleCode, 0);
}

// The last status as a number follows the last error: set by a failure, left by a success,
// cleared when a read starts, and the calling thread's own.
TEST(LastStatus, NumbersTheCallingThreadsLastFailure) {
  HostFolder folder;
  folder.PutSampleCard("resident");
  folder.Load();
  const auto lastStatus = IDMOD_FN(folder, Idmod_GetLastStatus);
  EXPECT_EQ(lastStatus(), IDMOD_STATUS_OK);
  EXPECT_EQ(IDMOD_FN(folder, RDK_FindCard)(), IDMOD_PRESENCE_NO_PORT);
  EXPECT_EQ(lastStatus(), IDMOD_STATUS_PORTCLOSED);
  ASSERT_EQ(IDMOD_FN(folder, RDK_InitComm)(1001), 1);
  EXPECT_EQ(lastStatus(), IDMOD_STATUS_PORTCLOSED);
  ASSERT_EQ(IDMOD_FN(folder, RDK_Read_Content)(IDMOD_READ_MODE_NO_FILES), 1);
  EXPECT_EQ(lastStatus(), IDMOD_STATUS_OK);
  char small[2];
  int size = sizeof small;
  EXPECT_EQ(IDMOD_FN(folder, GetPeopleName)(small, &size), 0);
  EXPECT_EQ(lastStatus(), IDMOD_STATUS_BADBUFFER);
  int otherThread = -1;
  std::thread([&] {
    EXPECT_EQ(folder.SetOption("None", "1"), 0);
    otherThread = lastStatus();
  }).join();
  EXPECT_EQ(otherThread, IDMOD_STATUS_BADOPTION);
  EXPECT_EQ(lastStatus(), IDMOD_STATUS_BADBUFFER);
}

}  // namespace
}  // namespace idmod::exports
