// Load, unload, port session and library flavours, through the exports of a
// library copy that sits in its own folder beside the simulated modules.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ImportHook.h"
#include "LibraryFolder.h"

namespace idmod::test {
namespace {

std::wstring ReadIniPort(const std::wstring& file) {
  wchar_t value[64] = {};
  GetPrivateProfileStringW(L"Connection", L"Port", L"<none>", value, 64, file.c_str());
  return value;
}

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

  std::wstring ConfigIni() const { return temp_ + L"\\vuzevadiriv\\config.ini"; }
  std::wstring temp_;
};

TEST_F(PortSession, OpenRecordsThePortAndCloseReportsOne) {
  LibraryFolder lib;
  lib.Load();
  ASSERT_EQ(1, lib.Call("RDK_InitComm", 1001));
  EXPECT_EQ(L"1001", ReadIniPort(ConfigIni()));
  ASSERT_EQ(1u, lib.CallsTo("SDT_GetSAMStatus").size());
  EXPECT_EQ((std::vector<std::string>{"1001", "0"}), lib.CallsTo("SDT_GetSAMStatus")[0].args);
  EXPECT_EQ(1, lib.Call("RDK_CloseComm"));
  auto closes = lib.CallsTo("SDT_ClosePort");
  ASSERT_EQ(1u, closes.size());
  EXPECT_EQ("1001", closes[0].args[0]);
  EXPECT_EQ(-1, lib.Call("RDK_CloseComm"));
}

TEST_F(PortSession, ConfigFileKeepsOnlyTheLastSuccessfulPort) {
  LibraryFolder lib;
  lib.Load();
  ASSERT_EQ(1, lib.Call("RDK_InitComm", 1001));
  ASSERT_EQ(1, lib.Call("RDK_InitComm", 1002));
  EXPECT_EQ(L"1002", ReadIniPort(ConfigIni()));
  lib.ForceResult("SDT_OpenPort", 2);
  EXPECT_EQ(2, lib.Call("RDK_InitComm", 1003));
  EXPECT_EQ(L"1002", ReadIniPort(ConfigIni()));
}

struct OpenFailure {
  const char* entry;
  int forced;
  int expected;
};

class OpenFailures : public PortSession, public ::testing::WithParamInterface<OpenFailure> {};

// A module that answers SDT_OpenPort with 0 has not opened the port either:
// the export passes the 0 on and records nothing, like every other failure.
TEST_P(OpenFailures, ReportTheirCodeAndLeaveNoPortOpenAndNoConfigFile) {
  const OpenFailure& failure = GetParam();
  LibraryFolder lib;
  lib.Load();
  lib.ForceResult(failure.entry, failure.forced);
  EXPECT_EQ(failure.expected, lib.Call("RDK_InitComm", 1001));
  EXPECT_FALSE(FileExists(ConfigIni()));
  EXPECT_EQ(-2, lib.Call("RDK_FindCard"));
  EXPECT_EQ(-1, lib.Call("RDK_CloseComm"));
}

INSTANTIATE_TEST_SUITE_P(Table, OpenFailures,
                         ::testing::Values(OpenFailure{"SDT_OpenPort", 1, 0},
                                           OpenFailure{"SDT_OpenPort", 0, 0},
                                           OpenFailure{"SDT_OpenPort", 2, 2},
                                           OpenFailure{"SDT_OpenPort", -7, -7},
                                           OpenFailure{"SDT_OpenPort", 145, 145},
                                           OpenFailure{"SDT_GetSAMStatus", 1, 144},
                                           OpenFailure{"SDT_GetSAMStatus", 0, 144}));

TEST_F(PortSession, SecurityModuleNotReadyClosesThePortAgain) {
  LibraryFolder lib;
  lib.Load();
  lib.ForceResult("SDT_GetSAMStatus", 1);
  EXPECT_EQ(144, lib.Call("RDK_InitComm", 1004));
  auto closes = lib.CallsTo("SDT_ClosePort");
  ASSERT_EQ(1u, closes.size());
  EXPECT_EQ("1004", closes[0].args[0]);
}

TEST_F(PortSession, CloseFailureStillClosesThePort) {
  LibraryFolder lib;
  lib.Load();
  ASSERT_EQ(1, lib.Call("RDK_InitComm", 1001));
  lib.ForceResult("SDT_ClosePort", 1);
  EXPECT_EQ(0, lib.Call("RDK_CloseComm"));
  EXPECT_EQ(-2, lib.Call("RDK_FindCard"));
  EXPECT_EQ(-1, lib.Call("RDK_CloseComm"));
}

TEST_F(PortSession, FirstOpenOfASerialPortSwitchesBeforeOpening) {
  LibraryFolder lib;
  lib.Load();
  ASSERT_EQ(1, lib.Call("RDK_InitComm", 3));
  auto calls = lib.Calls();
  // Load brought in the USB flavour; the serial port unloads it and loads D.
  std::vector<std::string> sequence;
  for (const ModuleCall& call : calls) sequence.push_back(call.flavour + " " + call.entry);
  std::vector<std::string> expected = {"sdtapi_U.dll ATTACH", "sdtapi_U.dll DETACH",
                                       "sdtapi_D.dll ATTACH", "sdtapi_D.dll SDT_OpenPort",
                                       "sdtapi_D.dll SDT_GetSAMStatus"};
  EXPECT_EQ(expected, sequence);
}

struct MissingLibrary {
  const wchar_t* usb;
  const wchar_t* serial;
  const wchar_t* photo;
  // The baud-rate export checks only its own entry point, which a load that
  // failed later in the table has already resolved.
  int baudResult;
};

class MissingAtLoad : public PortSession, public ::testing::WithParamInterface<MissingLibrary> {};

// Whatever was missing at load, no port ever opens and no new load is tried.
TEST_P(MissingAtLoad, EveryOpenReportsNoModule) {
  FolderSetup setup;
  setup.usbLibrary = GetParam().usb;
  setup.serialLibrary = GetParam().serial;
  setup.photoLibrary = GetParam().photo;
  LibraryFolder lib(setup);
  lib.Load();
  for (int port : {1001, 1, 5, 0, 1016}) EXPECT_EQ(-2, lib.Call("RDK_InitComm", port)) << port;
  for (const ModuleCall& call : lib.Calls()) {
    EXPECT_NE("sdtapi_D.dll", call.flavour) << call.entry;
    EXPECT_NE("SDT_OpenPort", call.entry);
  }
  EXPECT_EQ(-3, lib.Call("RDK_FindCard"));
  EXPECT_EQ(-3, lib.Call("RDK_SelectCard"));
  EXPECT_EQ(0, lib.Call("RDK_Authenticate"));
  EXPECT_EQ(-1, lib.Call("RDK_GetStatus"));
  EXPECT_EQ(0, lib.Call("RDK_CardInPosition"));
  EXPECT_EQ(-2, lib.Call("RDK_CloseComm"));
  EXPECT_EQ(GetParam().baudResult, lib.Call("RDK_SetBaudRate", 115200));
  EXPECT_FALSE(FileExists(ConfigIni()));
}

INSTANTIATE_TEST_SUITE_P(
    Table, MissingAtLoad,
    ::testing::Values(
        MissingLibrary{L"", L"sdtapi_D.dll", L"WltRS.dll", -1},
        MissingLibrary{L"sdtapi-no-openport.dll", L"sdtapi_D.dll", L"WltRS.dll", -1},
        MissingLibrary{L"sdtapi-no-readnewapp.dll", L"sdtapi_D.dll", L"WltRS.dll", -1},
        MissingLibrary{L"sdtapi_U.dll", L"sdtapi_D.dll", L"", 144},
        MissingLibrary{L"sdtapi_U.dll", L"sdtapi_D.dll", L"WltRS-no-entry.dll", 144}));

TEST_F(PortSession, OptionalEntryPointsMayBeMissing) {
  FolderSetup setup;
  setup.usbLibrary = L"sdtapi-no-optional.dll";
  setup.photoLibrary = L"WltRS-unpack-only.dll";
  LibraryFolder lib(setup);
  lib.Load();
  EXPECT_EQ(1, lib.Call("RDK_InitComm", 1001));
}

// One mistyped serial port when only the USB module is installed: the switch
// fails, but the USB flavour loads again for the next USB port.
TEST_F(PortSession, FailedSwitchLeavesNoPortOpenAndTheEarlierFlavourLoadsAgain) {
  FolderSetup setup;
  setup.serialLibrary = L"";
  LibraryFolder lib(setup);
  lib.Load();
  ASSERT_EQ(1, lib.Call("RDK_InitComm", 1001));
  EXPECT_EQ(-2, lib.Call("RDK_InitComm", 1));
  EXPECT_EQ(-3, lib.Call("RDK_FindCard"));
  // A port number of neither flavour names no module to load.
  EXPECT_EQ(-2, lib.Call("RDK_InitComm", 0));
  lib.ClearCalls();
  ASSERT_EQ(1, lib.Call("RDK_InitComm", 1002));
  EXPECT_EQ(0, lib.Call("RDK_FindCard"));
  auto opens = lib.CallsTo("SDT_OpenPort");
  ASSERT_EQ(1u, opens.size());
  EXPECT_EQ("sdtapi_U.dll", opens[0].flavour);
}

// A switch of flavour under an open port gives the port back to the module
// that opened it before that module is unloaded.
TEST_F(PortSession, SwitchClosesTheOpenPortOnTheOldModuleFirst) {
  LibraryFolder lib;
  lib.Load();
  ASSERT_EQ(1, lib.Call("RDK_InitComm", 1004));
  lib.ClearCalls();
  ASSERT_EQ(1, lib.Call("RDK_InitComm", 2));
  std::vector<std::string> sequence;
  for (const ModuleCall& call : lib.Calls()) {
    sequence.push_back(call.flavour + " " + call.entry +
                       (call.args.empty() ? "" : " " + call.args[0]));
  }
  std::vector<std::string> expected = {"sdtapi_U.dll SDT_ClosePort 1004", "sdtapi_U.dll DETACH",
                                       "sdtapi_D.dll ATTACH", "sdtapi_D.dll SDT_OpenPort 2",
                                       "sdtapi_D.dll SDT_GetSAMStatus 2"};
  ASSERT_EQ(expected.size(), sequence.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(0u, sequence[i].find(expected[i])) << sequence[i];
  }
}

struct FailedReopen {
  int port;
  // A reopen on the same flavour keeps the earlier port; one that needed a
  // switch has given the earlier port back to the module that opened it.
  bool keepsEarlierPort;
};

class FailedReopens : public PortSession, public ::testing::WithParamInterface<FailedReopen> {};

TEST_P(FailedReopens, KeepTheEarlierPortOnlyOnTheSameFlavour) {
  LibraryFolder lib;
  lib.Load();
  ASSERT_EQ(1, lib.Call("RDK_InitComm", 1004));
  lib.ForceResult("SDT_OpenPort", 2);
  EXPECT_EQ(2, lib.Call("RDK_InitComm", GetParam().port));
  lib.ClearCalls();
  if (GetParam().keepsEarlierPort) {
    EXPECT_EQ(0, lib.Call("RDK_FindCard"));
    EXPECT_EQ("1004", lib.CallsTo("SDT_StartFindIDCard").at(0).args[0]);
    return;
  }
  EXPECT_EQ(-2, lib.Call("RDK_FindCard"));
  EXPECT_EQ(4, lib.Call("RDK_Read_Content", 1));
  EXPECT_EQ(-1, lib.Call("RDK_CloseComm"));
  // The new module is never called with the port the old one had opened.
  for (const ModuleCall& call : lib.Calls()) {
    EXPECT_TRUE(call.args.empty() || call.args[0] != "1004") << call.flavour << " " << call.entry;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, FailedReopens,
                         ::testing::Values(FailedReopen{1005, true}, FailedReopen{3, false}));

// Nothing is loaded under the loader lock: the reader modules are bound by
// the first export that needs them.
TEST_F(PortSession, ModulesAreBoundAtTheFirstExportThatNeedsThem) {
  LibraryFolder lib;
  lib.Load();
  EXPECT_TRUE(lib.Calls().empty());
  int size = 64;
  char name[64] = {};
  EXPECT_EQ(0, lib.Export<int(__stdcall*)(char*, int*)>("GetPeopleName")(name, &size));
  EXPECT_EQ(1, lib.Call("RDK_OpenLog", 0));
  EXPECT_TRUE(lib.Calls().empty());
  EXPECT_EQ(-2, lib.Call("RDK_FindCard"));
  auto calls = lib.Calls();
  ASSERT_EQ(1u, calls.size());
  EXPECT_EQ("sdtapi_U.dll", calls[0].flavour);
  EXPECT_EQ("ATTACH", calls[0].entry);
}

TEST_F(PortSession, BaudRateGoesToTheCurrentPortEvenBeforeAnyOpen) {
  LibraryFolder lib;
  lib.Load();
  EXPECT_EQ(144, lib.Call("RDK_SetBaudRate", 115200));
  auto bauds = lib.CallsTo("SDT_SetCOMBaud");
  ASSERT_EQ(1u, bauds.size());
  EXPECT_EQ((std::vector<std::string>{"0", "0", "115200"}), bauds[0].args);

  ASSERT_EQ(1, lib.Call("RDK_InitComm", 1002));
  lib.ForceResult("SDT_SetCOMBaud", 77);
  EXPECT_EQ(77, lib.Call("RDK_SetBaudRate", 9600));
  EXPECT_EQ("1002", lib.CallsTo("SDT_SetCOMBaud").back().args[0]);
}

TEST_F(PortSession, BaudRateWithoutTheEntryPointIsMinusOne) {
  FolderSetup setup;
  setup.usbLibrary = L"sdtapi-no-baud.dll";
  LibraryFolder lib(setup);
  lib.Load();
  ASSERT_EQ(1, lib.Call("RDK_InitComm", 1001));
  EXPECT_EQ(-1, lib.Call("RDK_SetBaudRate", 9600));
}

TEST_F(PortSession, UnloadClosesTheOpenPortAndFreesBothModules) {
  LibraryFolder lib;
  lib.Load();
  ASSERT_EQ(1, lib.Call("RDK_InitComm", 1007));
  lib.ClearCalls();
  lib.Unload();
  auto calls = lib.Calls();
  ASSERT_EQ(2u, calls.size());
  EXPECT_EQ("SDT_ClosePort", calls[0].entry);
  EXPECT_EQ("1007", calls[0].args[0]);
  EXPECT_EQ("DETACH", calls[1].entry);
}

TEST_F(PortSession, OpenLogDoesNothingAndReturnsOne) {
  LibraryFolder lib;
  lib.Load();
  auto before = lib.Calls().size();
  for (int argument : {0, 1, -1, 12345}) EXPECT_EQ(1, lib.Call("RDK_OpenLog", argument));
  EXPECT_EQ(before, lib.Calls().size());
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((lib.Path() + L"\\*.log").c_str(), &found);
  EXPECT_EQ(INVALID_HANDLE_VALUE, search);
  if (search != INVALID_HANDLE_VALUE) FindClose(search);
}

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
