// A host that loads and unloads libidmod.so around each read keeps no more descriptors open for
// it than before: a descriptor left behind at each unload ends such a host once it reaches its
// limit.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "LinuxLibraryFolder.h"

namespace idmod::test {
namespace {

struct OpenDescriptor {
  int number;
  bool closeOnExec;
  std::string target;
};

std::vector<OpenDescriptor> OpenDescriptors() {
  std::vector<OpenDescriptor> open;
  DIR* folder = opendir("/proc/self/fd");
  if (folder == nullptr) return open;
  const int own = dirfd(folder);
  while (dirent* entry = readdir(folder)) {
    if (entry->d_name[0] == '.') continue;
    const int number = std::atoi(entry->d_name);
    if (number == own) continue;
    char target[4096] = {};
    const ssize_t length = readlink(("/proc/self/fd/" + std::string(entry->d_name)).c_str(), target,
                                    sizeof target - 1);
    const int flags = fcntl(number, F_GETFD);
    open.push_back({number, flags >= 0 && (flags & FD_CLOEXEC) != 0,
                    length > 0 ? std::string(target, static_cast<size_t>(length)) : ""});
  }
  closedir(folder);
  return open;
}

// A reading cycle that touches what opens descriptors: the port, a read with its photo decode (the
// temp work folder), the log, and an accessor whose buffer the memory probe checks.
void ReadOnce(LinuxLibraryFolder& folder) {
  folder.Load();
  ASSERT_EQ(IDMOD_FN(folder, RDK_InitComm)(1001), 1);
  ASSERT_EQ(IDMOD_FN(folder, RDK_Read_Content)(IDMOD_READ_MODE_TEXT_AND_PHOTO), 1);
  IDMOD_WCHAR name[IDMOD_FIELD_SIZE / 2];
  int size = sizeof name;
  ASSERT_EQ(IDMOD_FN(folder, GetPeopleNameU)(name, &size), 1);
  folder.Unload();
}

// The full thousand cycles run from scripts/soak-load-cycles; the suite runs fewer, which a leak of
// one descriptor a cycle fails as surely under the lowered limit.
int Cycles() {
  const char* asked = std::getenv("IDMOD_LOAD_CYCLES");
  return asked != nullptr && std::atoi(asked) > 0 ? std::atoi(asked) : 100;
}

TEST(LoadCycles, DescriptorCountStaysFlatUnderALowLimit) {
  LinuxLibraryFolder folder;
  folder.PutSampleCard("resident");
  folder.WriteOptions("[Options]\nLog=" + folder.File("calls.log") + "\n");
  setenv("TMPDIR", folder.Path().c_str(), 1);
  // The first cycle starts what stays for the process (the faces' libraries, the sanitizers).
  ReadOnce(folder);
  const size_t before = OpenDescriptors().size();

  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit lowered = saved;
  lowered.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
  const int cycles = Cycles();
  size_t after = before;
  for (int i = 0; i < cycles && after == before; ++i) {
    SCOPED_TRACE("cycle " + std::to_string(i));
    ReadOnce(folder);
    if (HasFatalFailure()) break;
    after = OpenDescriptors().size();
  }
  setrlimit(RLIMIT_NOFILE, &saved);
  unsetenv("TMPDIR");
  // Checked at each cycle, so that a leak is named before the limit leaves no room to report it.
  EXPECT_EQ(after, before);
}

// Every descriptor the library holds while loaded and reading is closed on exec, so a host that
// starts another program does not hand it the card's files, the log or the reader's port.
TEST(LoadCycles, EveryDescriptorHeldWhileLoadedClosesOnExec) {
  LinuxLibraryFolder folder;
  folder.PutSampleCard("resident");
  folder.WriteOptions("[Options]\nLog=" + folder.File("calls.log") + "\n");
  setenv("TMPDIR", folder.Path().c_str(), 1);
  std::vector<int> before;
  for (const OpenDescriptor& open : OpenDescriptors()) before.push_back(open.number);
  folder.Load();
  ASSERT_EQ(IDMOD_FN(folder, RDK_InitComm)(1001), 1);
  ASSERT_EQ(IDMOD_FN(folder, RDK_Read_Content)(IDMOD_READ_MODE_FULL), 1);
  IDMOD_WCHAR name[IDMOD_FIELD_SIZE / 2];
  int size = sizeof name;
  ASSERT_EQ(IDMOD_FN(folder, GetPeopleNameU)(name, &size), 1);
  int held = 0;
  for (const OpenDescriptor& open : OpenDescriptors()) {
    bool earlier = false;
    for (int number : before) earlier = earlier || number == open.number;
    if (earlier) continue;
    ++held;
    EXPECT_TRUE(open.closeOnExec) << open.number << " " << open.target;
  }
  // The log and the probe's mapping list at least.
  EXPECT_GE(held, 2);
  folder.Unload();
  unsetenv("TMPDIR");
}

}  // namespace
}  // namespace idmod::test
