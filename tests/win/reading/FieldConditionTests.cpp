// Idmod.dll under the simulated reader's field conditions: a card pulled away, a reader
// unplugged and a radio read failing inside each module call of a read. The read fails, nothing
// of the earlier card is delivered, no file of the failed read lies beside the earlier card's, the
// last error names the fault, and the next read after the fault reads the card. Then waiting for
// a card with Idmod_WaitForCard.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>

#include "AccessorCalls.h"
#include "HostText.h"
#include "LibraryFolder.h"
#include "SimulatedReaderSettings.h"

namespace idmod::test {
namespace {

using LastErrorFn = int(__stdcall*)(int*, wchar_t*, int*);
using WaitFn = int(__stdcall*)(int, int);

std::wstring LastError(const LibraryFolder& lib, int* moduleCode = nullptr) {
  wchar_t text[1024];
  int size = sizeof text;
  int code = 0;
  if (lib.Export<LastErrorFn>("Idmod_GetLastError")(&code, text, &size) != 1) return L"<none>";
  if (moduleCode) *moduleCode = code;
  return std::wstring(text, size / 2 - 1);
}

bool StartsWith(const std::wstring& text, const std::wstring& prefix) {
  return text.rfind(prefix, 0) == 0;
}

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// Every file a read may leave in the folder, with its bytes: all but the libraries, the
// reader's settings, its trace and the card fixtures.
std::map<std::wstring, std::vector<uint8_t>> OutputFiles(const LibraryFolder& lib) {
  std::map<std::wstring, std::vector<uint8_t>> files;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(lib.File(L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return files;
  do {
    const std::wstring name = found.cFileName;
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    const size_t dot = name.rfind(L'.');
    const std::wstring extension = dot == std::wstring::npos ? L"" : name.substr(dot);
    if (extension == L".dll" || extension == L".card" || name == L"sdtapi.ini" ||
        name == L"calls.trace") {
      continue;
    }
    files[name] = ReadFileBytes(lib.File(name));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return files;
}

void ExpectNoFaceDelivered(const LibraryFolder& lib) {
  std::vector<unsigned char> face(1 << 21);
  int size = static_cast<int>(face.size());
  EXPECT_EQ(0, lib.Export<int(__stdcall*)(int, int, unsigned char*, int*)>("Idmod_GetFaceImage")(
                   0, 1, face.data(), &size));
}

enum class Fault { kCardPulled, kUnplugged, kRadioFails };

struct FaultCase {
  const char* label;
  Fault fault;
  const char* entry;  // the module call inside which the fault strikes
  int authenticate;   // what RDK_Authenticate gives
  const wchar_t* status;
  int moduleCode;
};

// The resident card without a fingerprint reads through SDT_ReadBaseMsg.
const FaultCase kFaultCases[] = {
    {"pulled in find", Fault::kCardPulled, "SDT_StartFindIDCard", 2, L"NoCard", 128},
    {"pulled in select", Fault::kCardPulled, "SDT_SelectIDCard", 3, L"NoCard", 128},
    {"pulled in read", Fault::kCardPulled, "SDT_ReadBaseFPMsg", 1, L"NoCard", 128},
    {"pulled in base read", Fault::kCardPulled, "SDT_ReadBaseMsg", 1, L"NoCard", 128},
    {"pulled in appended address", Fault::kCardPulled, "SDT_ReadNewAppMsg", 1, L"NoCard", 128},
    {"unplugged in find", Fault::kUnplugged, "SDT_StartFindIDCard", 2, L"NoReader", 2},
    {"unplugged in select", Fault::kUnplugged, "SDT_SelectIDCard", 3, L"NoReader", 2},
    {"unplugged in read", Fault::kUnplugged, "SDT_ReadBaseFPMsg", 1, L"NoReader", 2},
    {"unplugged in base read", Fault::kUnplugged, "SDT_ReadBaseMsg", 1, L"NoReader", 2},
    {"unplugged in appended address", Fault::kUnplugged, "SDT_ReadNewAppMsg", 1, L"NoReader", 2},
    {"radio fails in find", Fault::kRadioFails, "SDT_StartFindIDCard", 2, L"NoCard", 128},
    {"radio fails in select", Fault::kRadioFails, "SDT_SelectIDCard", 3, L"NoCard", 128},
    {"radio fails in read", Fault::kRadioFails, "SDT_ReadBaseFPMsg", 1, L"NoCard", 128},
    {"radio fails in base read", Fault::kRadioFails, "SDT_ReadBaseMsg", 1, L"NoCard", 128},
    {"radio fails in appended address", Fault::kRadioFails, "SDT_ReadNewAppMsg", 1, L"NoCard", 128},
};

void Strike(LibraryFolder& lib, Fault fault) {
  switch (fault) {
    case Fault::kCardPulled:
      lib.RemoveCard();
      break;
    case Fault::kUnplugged:
      lib.SetSetting(sim::kFaultsSection, sim::kUnpluggedKey, L"1");
      break;
    case Fault::kRadioFails:
      lib.SetSetting(sim::kFaultsSection, sim::kFailRateKey, L"1");
      break;
  }
}

void Mend(LibraryFolder& lib) {
  lib.RemoveSetting(sim::kFaultsSection, sim::kUnpluggedKey);
  lib.RemoveSetting(sim::kFaultsSection, sim::kFailRateKey);
  lib.SetSetting(sim::kCardSection, sim::kCardPresentKey, L"1");
}

std::wstring Wide(const char* text) { return std::wstring(text, text + strlen(text)); }

TEST(FieldConditions, AFaultInsideAnyCallOfAReadLeavesNothingOfTheEarlierCard) {
  LibraryFolder lib;
  lib.Load();
  ASSERT_EQ(1, lib.Call("RDK_InitComm", 1001));
  for (const FaultCase& c : kFaultCases) {
    SCOPED_TRACE(c.label);
    Mend(lib);
    lib.PutCardFile(SampleCardPath(L"permit-hk"));
    ASSERT_EQ(1, lib.Call("RDK_Read_Content", 1));
    const auto earlierFiles = OutputFiles(lib);
    ASSERT_TRUE(earlierFiles.count(L"wz.txt") != 0);
    const bool base = std::string(c.entry) == "SDT_ReadBaseMsg";
    lib.PutCardFile(SampleCardPath(base ? L"resident-nofp" : L"resident"));
    const size_t callsBefore = lib.CallsTo(c.entry).size();
    lib.SetSetting(sim::kFaultsSection, sim::kHangInKey, Wide(c.entry));

    int authenticated = -100;
    int read = -100;
    std::wstring lastError;
    int moduleCode = 0;
    std::thread host([&] {
      authenticated = lib.Call("RDK_Authenticate");
      read = lib.Call("RDK_Read_Content", 1);
      lastError = LastError(lib, &moduleCode);
    });
    while (lib.CallsTo(c.entry).size() == callsBefore) Sleep(5);
    Strike(lib, c.fault);
    lib.RemoveSetting(sim::kFaultsSection, sim::kHangInKey);
    host.join();

    EXPECT_EQ(c.authenticate, authenticated);
    EXPECT_EQ(0, read);
    EXPECT_TRUE(StartsWith(lastError, std::wstring(c.status) + L": ")) << Narrow(lastError);
    EXPECT_EQ(c.moduleCode, moduleCode);
    ExpectNoCardDelivered(lib);
    ExpectNoFaceDelivered(lib);
    EXPECT_TRUE(earlierFiles == OutputFiles(lib)) << "a file changed beside the earlier card's";

    Mend(lib);
    ASSERT_EQ(1, lib.Call("RDK_Authenticate"));
    ASSERT_EQ(1, lib.Call("RDK_Read_Content", 3));
    EXPECT_EQ(L"Ok: no failure", LastError(lib));
  }
}

// With FailRate=0.5 every read either gives the whole card or fails with nothing delivered and the
// last error NoCard.
TEST(FieldConditions, UnderFailingRadioReadsEveryReadIsWholeOrNothing) {
  LibraryFolder lib;
  lib.PutCardFile(SampleCardPath(L"resident"));
  lib.Load();
  ASSERT_EQ(1, lib.Call("RDK_InitComm", 1001));
  lib.SetSetting(sim::kFaultsSection, sim::kFailSeedKey, L"21");
  lib.SetSetting(sim::kFaultsSection, sim::kFailRateKey, L"0.5");
  const Bytes id = WideDelivery(L"361102198706230359");
  int whole = 0;
  int failed = 0;
  for (int i = 0; i < 40; ++i) {
    lib.Call("RDK_AuthenticateForNoJudge");
    if (lib.Call("RDK_Read_Content", 3) == 1) {
      ++whole;
      EXPECT_EQ(id, CallBufferExport(lib, "GetPeopleIDCodeU").Delivered());
      EXPECT_EQ(1, CallBufferExport(lib, "GetBMPData").result);
    } else {
      ++failed;
      EXPECT_TRUE(StartsWith(LastError(lib), L"NoCard: ")) << Narrow(LastError(lib));
      ExpectNoCardDelivered(lib);
    }
  }
  EXPECT_GT(whole, 0);
  EXPECT_GT(failed, 0);
}

TEST(FieldConditions, AnOpenThatFailsOnAnUnpluggedReaderIsNoReaderUntilPluggedIn) {
  LibraryFolder lib;
  lib.SetSetting(sim::kFaultsSection, sim::kUnpluggedKey, L"1");
  lib.Load();
  EXPECT_EQ(0, lib.Call("RDK_InitComm", 1001));
  int moduleCode = 0;
  EXPECT_TRUE(StartsWith(LastError(lib, &moduleCode), L"NoReader: "));
  EXPECT_EQ(1, moduleCode);
  lib.SetSetting(sim::kFaultsSection, sim::kUnpluggedKey, L"0");
  EXPECT_EQ(1, lib.Call("RDK_InitComm", 1001));
}

TEST(FieldConditions, NoModuleNamesTheFileThatDidNotLoadAndTheSystemsError) {
  FolderSetup setup;
  setup.usbLibrary.clear();
  LibraryFolder lib(setup);
  lib.Load();
  using SetOptionFn = int(__stdcall*)(const wchar_t*, const wchar_t*);
  ASSERT_EQ(1, lib.Export<SetOptionFn>("Idmod_SetOption")(L"Messages", L"0"));
  EXPECT_EQ(-3, lib.Call("RDK_FindCard"));
  const std::wstring text = LastError(lib);
  EXPECT_TRUE(StartsWith(text,
                         L"NoModule: the reader-module library or one of its required "
                         L"entry points is missing: "))
      << Narrow(text);
  EXPECT_NE(std::wstring::npos, text.find(L"sdtapi_U.dll: ")) << Narrow(text);
  EXPECT_NE(std::wstring::npos, text.find(L"(error 126)")) << Narrow(text);
}

TEST(FieldConditions, NoModuleNamesTheMissingEntryPoint) {
  FolderSetup setup;
  setup.photoLibrary = L"WltRS-no-entry.dll";
  LibraryFolder lib(setup);
  lib.Load();
  using SetOptionFn = int(__stdcall*)(const wchar_t*, const wchar_t*);
  ASSERT_EQ(1, lib.Export<SetOptionFn>("Idmod_SetOption")(L"Messages", L"0"));
  EXPECT_EQ(-2, lib.Call("RDK_InitComm", 1001));
  const std::wstring text = LastError(lib);
  EXPECT_NE(std::wstring::npos, text.find(L"WltRS.dll: no entry point GetBmp or unpack: "))
      << Narrow(text);
  EXPECT_NE(std::wstring::npos, text.find(L"(error 127)")) << Narrow(text);
}

TEST(WaitForCard, AnswersAtOnceForTheCardThereAndRunsOutWaitingForItToGo) {
  LibraryFolder lib;
  lib.PutCardFile(SampleCardPath(L"resident"));
  lib.Load();
  const WaitFn wait = lib.Export<WaitFn>("Idmod_WaitForCard");
  EXPECT_EQ(-1, wait(1, 0));
  EXPECT_TRUE(StartsWith(LastError(lib), L"PortClosed: "));
  ASSERT_EQ(1, lib.Call("RDK_InitComm", 1001));
  EXPECT_EQ(1, wait(1, 0));
  EXPECT_EQ(0, wait(0, 700));
  EXPECT_EQ(-1, wait(3, 0));
  EXPECT_TRUE(StartsWith(LastError(lib), L"BadArgument: "));
  EXPECT_EQ(-1, wait(0, -1));
  lib.SetSetting(sim::kFaultsSection, sim::kUnpluggedKey, L"1");
  EXPECT_EQ(-1, wait(0, 5000));
  int moduleCode = 0;
  EXPECT_TRUE(StartsWith(LastError(lib, &moduleCode), L"NoReader: "));
  EXPECT_EQ(2, moduleCode);
}

TEST(WaitForCard, SeesTheCardArriveAndLeaveWhileOtherThreadsCallTheLibrary) {
  LibraryFolder lib;
  lib.PutCardFile(SampleCardPath(L"resident"));
  lib.RemoveCard();
  lib.Load();
  ASSERT_EQ(1, lib.Call("RDK_InitComm", 1001));
  const WaitFn wait = lib.Export<WaitFn>("Idmod_WaitForCard");
  for (const int present : {1, 0}) {
    SCOPED_TRACE(present);
    std::atomic<int> waited{-100};
    std::thread waiter([&] { waited = wait(present, 60000); });
    Sleep(400);
    // Not held up by the wait: it answers while the waiter still waits.
    EXPECT_EQ(present == 1 ? -1 : 0, lib.Call("RDK_FindCard"));
    EXPECT_EQ(-100, waited.load());
    if (present == 1) {
      lib.SetSetting(sim::kCardSection, sim::kCardPresentKey, L"1");
    } else {
      lib.RemoveCard();
    }
    waiter.join();
    EXPECT_EQ(1, waited.load());
  }
}

}  // namespace
}  // namespace idmod::test
