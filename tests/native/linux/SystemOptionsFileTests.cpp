// The machine's options file (/etc/idmod/Idmod.ini; in this test build of the library a file of the
// build tree): read when no Idmod.ini lies beside the library, and then only.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "LinuxLibraryFolder.h"

namespace fs = std::filesystem;

namespace idmod::test {
namespace {

void WriteSystemOptions(const std::string& text) {
  fs::create_directories(fs::path(IDMOD_TEST_SYSTEM_OPTIONS_FILE).parent_path());
  std::ofstream(IDMOD_TEST_SYSTEM_OPTIONS_FILE, std::ios::binary) << text;
}

FolderSetup LibraryWithoutModules() {
  FolderSetup setup{"", "", ""};
  setup.library = "libidmod-system-options-test.so";
  return setup;
}

TEST(SystemOptionsFile, ServesALibraryWithNoIdmodIniBesideIt) {
  LinuxLibraryFolder vendor;
  vendor.PutSampleCard("resident");
  struct Case {
    const char* label;
    bool systemFile;
    const char* besideFile;  // Idmod.ini beside the library, when not null
    int opened;
  } cases[] = {
      {"the machine's file alone", true, nullptr, IDMOD_INITCOMM_OPENED},
      {"a file beside the library wins, even one without options", true, "[Options]\n",
       IDMOD_INITCOMM_NO_MODULE},
      {"no file anywhere", false, nullptr, IDMOD_INITCOMM_NO_MODULE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove(IDMOD_TEST_SYSTEM_OPTIONS_FILE);
    if (c.systemFile) {
      WriteSystemOptions("[Options]\nModuleFolder=" + vendor.Path() + "\nMessages=0\n");
    }
    LinuxLibraryFolder host(LibraryWithoutModules());
    if (c.besideFile != nullptr) host.WriteOptions(c.besideFile);
    host.Load();
    EXPECT_EQ(IDMOD_FN(host, RDK_InitComm)(1001), c.opened);
    if (c.opened == IDMOD_INITCOMM_OPENED) {
      EXPECT_EQ(IDMOD_FN(host, RDK_Read_Content)(IDMOD_READ_MODE_FULL), IDMOD_READ_DONE);
      EXPECT_TRUE(FileExists(host.File("wz.txt")));
    }
  }
  fs::remove(IDMOD_TEST_SYSTEM_OPTIONS_FILE);
}

}  // namespace
}  // namespace idmod::test
