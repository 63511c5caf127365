// What only Idmod.dll's port session does, under wine: a library loaded through its 8.3 path, the
// GDI+ start and shutdown that each open and close pair, and install paths near MAX_PATH. The
// rest of the port session, the presence calls and the flavours run on every build from the
// export suite (tests/exports).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ImportHook.h"
#include "LibraryFolder.h"

namespace idmod::test {
namespace {

class PortSession : public ::testing::Test {
 protected:
  void SetUp() override {
    temp_ =
        BuildBinFolder() + L"\\..\\test-scratch\\temp-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW((BuildBinFolder() + L"\\..\\test-scratch").c_str(), nullptr);
    DeleteTree(temp_);
    CreateDirectoryW(temp_.c_str(), nullptr);
    // The temp work folder follows the user's temporary folder.
    SetEnvironmentVariableW(L"TMP", temp_.c_str());
    SetEnvironmentVariableW(L"TEMP", temp_.c_str());
  }
  void TearDown() override { DeleteTree(temp_); }

  std::wstring temp_;
};

// A host that loads the library through an 8.3 path still gets the files
// beside it addressed by their long names.
TEST_F(PortSession, ShortPathLoadUsesTheLongLibraryFolder) {
  FolderSetup setup;
  setup.name = L"Library Folder With A Long Name";
  LibraryFolder lib(setup);
  wchar_t shortPath[MAX_PATH] = {};
  ASSERT_GT(GetShortPathNameW(lib.File(L"Idmod.dll").c_str(), shortPath, MAX_PATH), 0u);
  ASSERT_EQ(std::wstring::npos, std::wstring(shortPath).find(L"With A Long Name"));
  lib.Load(shortPath);
  lib.Call("RDK_FindCard");
  auto attaches = lib.CallsTo("ATTACH");
  ASSERT_FALSE(attaches.empty());
  EXPECT_NE(std::string::npos,
            attaches[0].args[0].find("Library Folder With A Long Name\\sdtapi_U.dll"))
      << attaches[0].args[0];
}

// GDI+ start and shutdown as Idmod.dll makes them, counted on the way through.
struct GdiplusCalls {
  static inline int starts = 0;
  static inline std::vector<ULONG_PTR> shutdowns;
  static inline ULONG_PTR lastToken = 0;
  using Startup = int(WINAPI*)(ULONG_PTR*, const void*, void*);
  using Shutdown = void(WINAPI*)(ULONG_PTR);
  static inline Startup startup = nullptr;
  static inline Shutdown shutdown = nullptr;

  static int WINAPI CountedStartup(ULONG_PTR* token, const void* input, void* output) {
    ++starts;
    int status = startup(token, input, output);
    lastToken = *token;
    return status;
  }
  static void WINAPI CountedShutdown(ULONG_PTR token) {
    shutdowns.push_back(token);
    shutdown(token);
  }
};

// Opening a port while one is open starts GDI+ no second time, so every
// start is paired with the shutdown of the next close.
TEST_F(PortSession, GdiplusStartsOncePerOpenCloseCycle) {
  LibraryFolder lib;
  lib.Load();
  ImportHook startup(lib.Module(), "gdiplus.dll", "GdiplusStartup",
                     reinterpret_cast<void*>(&GdiplusCalls::CountedStartup));
  ImportHook shutdown(lib.Module(), "gdiplus.dll", "GdiplusShutdown",
                      reinterpret_cast<void*>(&GdiplusCalls::CountedShutdown));
  ASSERT_TRUE(startup.Installed() && shutdown.Installed());
  GdiplusCalls::startup = reinterpret_cast<GdiplusCalls::Startup>(startup.Original());
  GdiplusCalls::shutdown = reinterpret_cast<GdiplusCalls::Shutdown>(shutdown.Original());
  GdiplusCalls::starts = 0;
  GdiplusCalls::shutdowns.clear();

  ASSERT_EQ(1, lib.Call("RDK_InitComm", 1001));
  ASSERT_EQ(1, lib.Call("RDK_InitComm", 1002));
  lib.ForceResult("SDT_OpenPort", 2);
  ASSERT_EQ(2, lib.Call("RDK_InitComm", 1003));
  EXPECT_EQ(1, GdiplusCalls::starts);
  EXPECT_EQ(1, lib.Call("RDK_CloseComm"));
  EXPECT_EQ(std::vector<ULONG_PTR>{GdiplusCalls::lastToken}, GdiplusCalls::shutdowns);
  // A close with no port open still shuts down what an open started.
  ASSERT_EQ(2, lib.Call("RDK_InitComm", 1001));
  EXPECT_EQ(-1, lib.Call("RDK_CloseComm"));
  EXPECT_EQ(2, GdiplusCalls::starts);
  EXPECT_EQ(2u, GdiplusCalls::shutdowns.size());
  EXPECT_EQ(-1, lib.Call("RDK_CloseComm"));
  EXPECT_EQ(2u, GdiplusCalls::shutdowns.size());
}

// Hosts install into deep folders. Whatever the length of the library's
// path, the modules beside it are found and the files land beside it.
class LongInstallPath : public PortSession, public ::testing::WithParamInterface<size_t> {};

TEST_P(LongInstallPath, FindsTheModulesAndWritesBesideTheLibrary) {
  const size_t libraryPathLength = GetParam();
  const std::wstring top = L"deep-" + std::to_wstring(libraryPathLength);
  const size_t fixed =
      ScratchFolder().size() + 1 + top.size() + std::wstring(L"\\Idmod.dll").size();
  ASSERT_LT(fixed + 2, libraryPathLength);
  std::wstring name = top;
  for (size_t left = libraryPathLength - fixed; left > 0;) {
    const size_t part = std::min<size_t>(left - 1, 60);
    name += L"\\" + std::wstring(part, L'd');
    left -= part + 1;
  }
  FolderSetup setup;
  setup.name = name;
  {
    LibraryFolder lib(setup);
    ASSERT_EQ(libraryPathLength, lib.File(L"Idmod.dll").size());
    lib.PutCardFile(SampleCardPath(L"resident"));
    lib.Load();
    ASSERT_EQ(1, lib.Call("RDK_InitComm", 1001));
    EXPECT_EQ(1, lib.Call("RDK_Read_Content", 1));
    EXPECT_TRUE(FileExists(lib.File(L"wz.txt")));
    EXPECT_TRUE(FileExists(lib.File(L"front.bmp")));
    EXPECT_EQ(1, lib.Call("RDK_CloseComm"));
  }
  DeleteTree(ScratchFolder() + L"\\" + top);
}

INSTANTIATE_TEST_SUITE_P(Lengths, LongInstallPath, ::testing::Values(199, 200, 250, 259));

}  // namespace
}  // namespace idmod::test
