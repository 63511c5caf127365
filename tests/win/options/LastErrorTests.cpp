// Idmod_GetLastError: what made the calling thread's last failing export
// fail, per failure path; successful exports leave it and every read clears
// it when it starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "Idmod.h"
#include "OptionFolder.h"

namespace idmod::test {
namespace {

using LastErrorFn = int(__stdcall*)(int*, wchar_t*, int*);

bool StartsWith(const std::wstring& text, const std::wstring& prefix) {
  return text.rfind(prefix, 0) == 0;
}

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// The status that Idmod_GetLastStatus numbers, by the name Idmod_GetLastError gives it.
std::wstring LastStatusName(OptionFolder& folder) {
  static const wchar_t* const kNames[] = {
      L"Ok",         L"NoModule",        L"NoEntryPoint", L"PortClosed",
      L"ModuleRefused", L"SecurityModuleNotReady", L"NoCardKind", L"PhotoNotDecoded",
      L"BadBuffer",  L"FileNotWritten",  L"BadOption",    L"NoContent",
      L"NoReader",   L"FileNotDeleted",  L"BadArgument",  L"NoField",     L"NoCard"};
  static_assert(IDMOD_STATUS_NOCARD + 1 == sizeof kNames / sizeof kNames[0]);
  const int number = folder.Lib().Export<int(__stdcall*)()>("Idmod_GetLastStatus")();
  return number >= 0 && number <= IDMOD_STATUS_NOCARD ? kNames[number] : L"?";
}

// The number and the text of the last failure name the same status.
void ExpectStatusAgrees(OptionFolder& folder, const char* label) {
  const std::wstring text = folder.LastError();
  EXPECT_EQ(text.substr(0, text.find(L':')), LastStatusName(folder)) << label;
}

enum class Setup { kNoUsbModule, kPortClosed, kPortOpen };

struct FailureCase {
  const char* label;
  Setup setup;
  const char* forcedEntry;  // a module entry forced to answer `forcedResult`, or null
  int forcedResult;
  const char* exportName;
  int argument;  // -100: the export takes no argument
  int result;
  const wchar_t* status;
  int moduleCode;
};

const FailureCase kFailures[] = {
    {"no module, find", Setup::kNoUsbModule, nullptr, 0, "RDK_FindCard", -100, -3, L"NoModule", 0},
    {"no module, read", Setup::kNoUsbModule, nullptr, 0, "RDK_Read_Content", 1, 99, L"NoModule", 0},
    {"port closed, find", Setup::kPortClosed, nullptr, 0, "RDK_FindCard", -100, -2, L"PortClosed",
     0},
    {"port closed, read", Setup::kPortClosed, nullptr, 0, "RDK_Read_Content", 1, 4, L"PortClosed",
     0},
    {"read refused", Setup::kPortOpen, "SDT_ReadBaseFPMsg", 65, "RDK_Read_Content", 1, 0,
     L"ModuleRefused", 65},
    {"read on a port that is not open", Setup::kPortOpen, "SDT_ReadBaseFPMsg", 1,
     "RDK_Read_Content", 1, 0, L"NoReader", 1},
    {"no card found", Setup::kPortOpen, "SDT_StartFindIDCard", 128, "RDK_FindCard", -100, -1,
     L"NoCard", 128},
    {"find refused", Setup::kPortOpen, "SDT_StartFindIDCard", 144, "RDK_FindCard", -100, -1,
     L"ModuleRefused", 144},
    {"open refused", Setup::kPortClosed, "SDT_OpenPort", 1, "RDK_InitComm", 1001, 0, L"NoReader",
     1},
    {"open refused with another code", Setup::kPortClosed, "SDT_OpenPort", 5, "RDK_InitComm", 1001,
     5, L"NoReader", 5},
};

TEST(LastError, NamesTheStatusAndModuleCodeOfEachFailurePath) {
  for (const FailureCase& c : kFailures) {
    FolderSetup setup;
    if (c.setup == Setup::kNoUsbModule) setup.usbLibrary.clear();
    OptionFolder folder(setup);
    folder.Lib().Load();
    ASSERT_EQ(1, folder.SetOption(L"Messages", L"0"));
    if (c.setup == Setup::kPortOpen) {
      ASSERT_EQ(1, folder.Lib().Call("RDK_InitComm", 1001));
    }
    if (c.forcedEntry != nullptr) folder.Lib().ForceResult(c.forcedEntry, c.forcedResult);
    const int result = c.argument == -100 ? folder.Lib().Call(c.exportName)
                                          : folder.Lib().Call(c.exportName, c.argument);
    EXPECT_EQ(c.result, result) << c.label;
    int moduleCode = -12345;
    const std::wstring text = folder.LastError(&moduleCode);
    EXPECT_TRUE(StartsWith(text, std::wstring(c.status) + L": "))
        << c.label << ": " << Narrow(text);
    EXPECT_EQ(c.moduleCode, moduleCode) << c.label;
    EXPECT_EQ(c.status, LastStatusName(folder)) << c.label;
  }
}

TEST(LastError, TheNoModuleSentence) {
  FolderSetup setup;
  setup.usbLibrary.clear();
  OptionFolder folder(setup);
  folder.Lib().Load();
  ASSERT_EQ(1, folder.SetOption(L"Messages", L"0"));
  EXPECT_EQ(-3, folder.Lib().Call("RDK_FindCard"));
  const std::wstring text = folder.LastError();
  EXPECT_TRUE(StartsWith(text,
                         L"NoModule: the reader-module library or one of its required "
                         L"entry points is missing: " +
                             folder.Lib().File(L"sdtapi_U.dll") + L": "))
      << Narrow(text);
}

TEST(LastError, SuccessLeavesItAndEveryReadClearsItWhenItStarts) {
  OptionFolder folder;
  folder.Lib().Load();
  EXPECT_EQ(L"Ok: no failure", folder.LastError());
  EXPECT_EQ(-2, folder.Lib().Call("RDK_FindCard"));
  char name[16] = {};
  EXPECT_EQ(1, folder.Lib().Export<int(__stdcall*)(char*)>("GetEquipmentName")(name));
  ASSERT_EQ(1, folder.Lib().Call("RDK_InitComm", 1001));
  EXPECT_TRUE(StartsWith(folder.LastError(), L"PortClosed: "));
  ExpectStatusAgrees(folder, "after a success");
  ASSERT_EQ(1, folder.Lib().Call("RDK_Read_Content", 3));
  EXPECT_EQ(L"Ok: no failure", folder.LastError());
  EXPECT_EQ(IDMOD_STATUS_OK, folder.Lib().Export<int(__stdcall*)()>("Idmod_GetLastStatus")());
}

TEST(LastError, BelongsToTheThreadWhoseExportFailed) {
  OptionFolder folder;
  folder.Lib().Load();
  std::wstring otherThread;
  std::wstring otherStatus;
  std::thread([&] {
    EXPECT_EQ(-2, folder.Lib().Call("RDK_FindCard"));
    otherThread = folder.LastError();
    otherStatus = LastStatusName(folder);
  }).join();
  EXPECT_TRUE(StartsWith(otherThread, L"PortClosed: "));
  EXPECT_EQ(L"PortClosed", otherStatus);
  EXPECT_EQ(L"Ok: no failure", folder.LastError());
  EXPECT_EQ(L"Ok", LastStatusName(folder));
}

// A file held open by another program during a mode-1 read: the read still
// succeeds, and the last error names the file; with it released, the next
// read reports no failure.
struct HeldCase {
  const char* label;
  const wchar_t* file;
  DWORD share;
};

const HeldCase kHeld[] = {
    {"wz.txt unshared", L"wz.txt", 0},
    {"fp.dat with delete sharing", L"fp.dat", FILE_SHARE_DELETE},
    {"front.jpg unshared", L"front.jpg", 0},
};

TEST(LastError, AFileThatCouldNotBeWrittenIsNamedAfterASuccessfulRead) {
  for (const HeldCase& c : kHeld) {
    OptionFolder folder;
    folder.Lib().Load();
    ASSERT_EQ(1, folder.Lib().Call("RDK_InitComm", 1001));
    const std::wstring path = folder.Lib().File(c.file);
    WriteFileBytes(path, {1});
    HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, c.share, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held) << c.label;
    EXPECT_EQ(1, folder.Lib().Call("RDK_Read_Content", 1)) << c.label;
    const std::wstring text = folder.LastError();
    EXPECT_TRUE(StartsWith(text, L"FileNotWritten: ")) << c.label << ": " << Narrow(text);
    EXPECT_EQ(path, text.substr(text.size() - std::min(text.size(), path.size()))) << c.label;
    CloseHandle(held);
    EXPECT_EQ(1, folder.Lib().Call("RDK_Read_Content", 1)) << c.label;
    EXPECT_EQ(L"Ok: no failure", folder.LastError()) << c.label;
  }
}

TEST(LastError, DeliversUnderTheBufferContract) {
  OptionFolder folder;
  folder.Lib().Load();
  const auto lastError = folder.Lib().Export<LastErrorFn>("Idmod_GetLastError");
  const std::wstring expected = L"Ok: no failure";
  const int need = static_cast<int>((expected.size() + 1) * sizeof(wchar_t));
  wchar_t text[64];
  for (int declared : {need - 1, need, need + 10}) {
    std::fill(std::begin(text), std::end(text), L'#');
    int size = declared;
    const int delivered = lastError(nullptr, text, &size);
    EXPECT_EQ(declared >= need ? 1 : 0, delivered) << declared;
    EXPECT_EQ(declared >= need ? need : declared, size) << declared;
    EXPECT_EQ(declared >= need ? expected : std::wstring(), declared >= need ? text : L"")
        << declared;
    if (declared < need) {
      EXPECT_EQ(L'#', text[0]) << declared;
    }
  }
  int size = need;
  EXPECT_EQ(0, lastError(nullptr, nullptr, &size));
  EXPECT_EQ(0, lastError(nullptr, text, nullptr));
}

// The accessors say why they delivered nothing.
using AnsiAccessorFn = int(__stdcall*)(char*, int*);

enum class Before { kNoRead, kRead };

struct AccessorCase {
  const char* label;
  const wchar_t* card;  // the sample card on the reader; null: a card whose photo is no photo
  Before before;
  const char* accessor;
  int declaredSize;
  bool nullBuffer;
  const wchar_t* lastError;  // the whole text, or its start when it ends with ": "
};

const AccessorCase kAccessorFailures[] = {
    {"no read yet", L"resident", Before::kNoRead, "GetPeopleName", 64, false,
     L"NoContent: no card has been read successfully since the last read started"},
    {"too small", L"resident", Before::kRead, "GetPeopleName", 3, false,
     L"BadBuffer: a buffer or size the host passed is unusable or too small: needs 7 bytes"},
    {"null buffer", L"resident", Before::kRead, "GetPeopleAddress", 64, true, L"BadBuffer: "},
    {"sex code size", L"resident", Before::kRead, "GetSexCode", 2, false,
     L"BadBuffer: a buffer or size the host passed is unusable or too small: the size must be 4"},
    {"photo block size", L"resident", Before::kRead, "GetWltData", 100, false,
     L"BadBuffer: a buffer or size the host passed is unusable or too small: needs 1024 bytes"},
    {"permit nation code", L"permit-hk", Before::kRead, "GetNationCode", 64, false,
     L"NoField: the card read has no such field"},
    {"no JPEG without a decoded photo", nullptr, Before::kRead, "GetJpgData", 1 << 16, false,
     L"PhotoNotDecoded: "},
};

TEST(LastError, AnAccessorThatDeliversNothingSaysWhy) {
  for (const AccessorCase& c : kAccessorFailures) {
    OptionFolder folder;
    if (c.card != nullptr) {
      folder.Lib().PutCardFile(SampleCardPath(c.card));
    } else {
      folder.Lib().PutCard(MinimalCardFixture());
    }
    folder.Lib().Load();
    ASSERT_EQ(1, folder.SetOption(L"Messages", L"0"));
    if (c.before != Before::kNoRead) {
      ASSERT_EQ(1, folder.Lib().Call("RDK_InitComm", 1001)) << c.label;
      ASSERT_EQ(1, folder.Lib().Call("RDK_Read_Content", 2)) << c.label;
    }
    std::vector<char> buffer(static_cast<size_t>(std::max(c.declaredSize, 4)), '#');
    int size = c.declaredSize;
    EXPECT_EQ(0, folder.Lib().Export<AnsiAccessorFn>(c.accessor)(
                     c.nullBuffer ? nullptr : buffer.data(), &size))
        << c.label;
    ExpectStatusAgrees(folder, c.label);
    const std::wstring text = folder.LastError();
    const std::wstring expected = c.lastError;
    if (expected.size() > 2 && expected.substr(expected.size() - 2) == L": ") {
      EXPECT_TRUE(StartsWith(text, expected)) << c.label << ": " << Narrow(text);
    } else {
      EXPECT_EQ(expected, text) << c.label;
    }
  }
}

// A delivery after a failure leaves the failure; a last-error buffer too
// small for the text does not replace it either.
TEST(LastError, AccessorSuccessAndASmallTextBufferLeaveTheFailure) {
  OptionFolder folder;
  folder.Lib().Load();
  ASSERT_EQ(1, folder.Lib().Call("RDK_InitComm", 1001));
  ASSERT_EQ(1, folder.Lib().Call("RDK_Read_Content", 2));
  char small[2];
  int size = 2;
  ASSERT_EQ(0, folder.Lib().Export<AnsiAccessorFn>("GetPeopleName")(small, &size));
  EXPECT_EQ(kSampleName, folder.PeopleName());
  wchar_t tiny[4];
  int tinySize = static_cast<int>(sizeof tiny);
  EXPECT_EQ(0, folder.Lib().Export<LastErrorFn>("Idmod_GetLastError")(nullptr, tiny, &tinySize));
  EXPECT_TRUE(StartsWith(folder.LastError(), L"BadBuffer: "));
}

}  // namespace
}  // namespace idmod::test
