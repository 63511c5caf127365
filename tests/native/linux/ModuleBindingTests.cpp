// What libidmod.so says when dlopen or dlsym cannot give it the reader module or photo decoder:
// the line on standard error and the last error's text with the system's own error.
#include <gtest/gtest.h>

#include <string>

#include "LinuxLibraryFolder.h"

namespace idmod::test {
namespace {

std::string LastError(const LinuxLibraryFolder& folder, int* moduleCode = nullptr) {
  IDMOD_WCHAR text[512];
  // The size counts bytes, not characters, and the call replaces it with the size of the text
  // delivered.
  int size = sizeof text;
  int code = 0;
  if (IDMOD_FN(folder, Idmod_GetLastError)(&code, text, &size) != 1) return "<none>";
  if (moduleCode) *moduleCode = code;
  // Half the byte count gives the UTF-16 units, and one less drops the terminator: a size of 22 is
  // 11 units, of which 10 are text.
  return Utf8(std::u16string(text, text + (size / 2 - 1)));
}

// With messages on (the default) the missing entry point is named on standard error.
TEST(MissingModules, TheMissingEntryPointIsNamedOnStandardErrorUnlessMessagesAreOff) {
  for (const bool messages : {true, false}) {
    SCOPED_TRACE(messages ? "Messages=1" : "Messages=0");
    LinuxLibraryFolder folder({"libsdtapi-no-openport.so", "libsdtapi_D.so", "libWltRS.so"});
    if (!messages) folder.WriteOptions("[Options]\nMessages=0\n");
    folder.Load();
    // Capture starts after the load, so the text compared below can come only from the open. The
    // result is kept in a variable and checked once capture has ended.
    testing::internal::CaptureStderr();
    const int opened = IDMOD_FN(folder, RDK_InitComm)(1001);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(opened, IDMOD_INITCOMM_NO_MODULE);
    // The whole output is compared: exactly this one line, or nothing at all with Messages=0.
    EXPECT_EQ(printed, messages ? "Could not get SDT_OpenPort address!\n" : "");
  }
}

// The last error names the piece: the file with dlopen's error, or the entry point with dlsym's.
TEST(MissingModules, NoModuleNamesTheMissingFileOrEntryPointAndTheSystemsError) {
  struct Case {
    const char* what;
    FolderSetup setup;
    const char* subject;
  } cases[] = {
      {"no USB module",
       {"", "libsdtapi_D.so", "libWltRS.so"},
       "libsdtapi_U.so: cannot open shared object file: No such file or directory"},
      {"no photo decoder",
       {"libsdtapi_U.so", "libsdtapi_D.so", ""},
       "libWltRS.so: cannot open shared object file: No such file or directory"},
      {"module without SDT_OpenPort",
       {"libsdtapi-no-openport.so", "libsdtapi_D.so", "libWltRS.so"},
       "no entry point SDT_OpenPort: "},
      {"decoder without GetBmp or unpack",
       {"libsdtapi_U.so", "libsdtapi_D.so", "libWltRS-no-entry.so"},
       "no entry point GetBmp or unpack: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LinuxLibraryFolder folder(c.setup);
    folder.WriteOptions("[Options]\nMessages=0\n");
    folder.Load();
    EXPECT_EQ(IDMOD_FN(folder, RDK_FindCard)(), IDMOD_PRESENCE_NO_MODULE);
    const std::string text = LastError(folder);
    EXPECT_EQ(0u, text.rfind("NoModule: the reader-module library or one of its required entry "
                             "points is missing: ",
                             0))
        << text;
    EXPECT_NE(std::string::npos, text.find(c.subject)) << text;
    EXPECT_NE(std::string::npos, text.find(folder.Path())) << text;
  }
}

// One line per missing piece, however often the host asks again; the entry point by its own name.
TEST(MissingModules, TheLineIsPrintedOnceAndNamesTheEntryPointAsItIs) {
  struct Case {
    FolderSetup setup;
    const char* line;
  } cases[] = {
      {{"libsdtapi-no-openport.so", "libsdtapi-no-openport.so", "libWltRS.so"},
       "Could not get SDT_OpenPort address!\n"},
      {{"libsdtapi_U.so", "libsdtapi_D.so", "libWltRS-no-entry.so"},
       "Could not get GetBmp address!\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    LinuxLibraryFolder folder(c.setup);
    folder.Load();
    testing::internal::CaptureStderr();
    EXPECT_EQ(IDMOD_FN(folder, RDK_InitComm)(1001), IDMOD_INITCOMM_NO_MODULE);
    EXPECT_EQ(IDMOD_FN(folder, RDK_InitComm)(1), IDMOD_INITCOMM_NO_MODULE);
    int port = 0;
    EXPECT_EQ(IDMOD_FN(folder, Idmod_FindReader)(&port), 0);
    EXPECT_EQ(IDMOD_FN(folder, Idmod_FindReader)(&port), 0);
    EXPECT_EQ(IDMOD_FN(folder, RDK_Read_Content)(1), IDMOD_READ_NO_MODULE);
    EXPECT_EQ(c.line, testing::internal::GetCapturedStderr());
  }
}

}  // namespace
}  // namespace idmod::test
