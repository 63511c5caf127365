// Idmod_GetLastError and Idmod_GetLastStatus: what made the calling thread's last failing export
// fail, per failure path; successful exports leave it and every read clears it when it starts; the
// text comes under the buffer contract, and the accessors say why they delivered nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "ExportsHost.h"

namespace idmod::exports {
namespace {

// The status that Idmod_GetLastStatus numbers, by the name Idmod_GetLastError gives it.
std::string LastStatusName(const HostFolder& folder) {
  static const char* const kNames[] = {
      "Ok",         "NoModule",        "NoEntryPoint", "PortClosed",
      "ModuleRefused", "SecurityModuleNotReady", "NoCardKind", "PhotoNotDecoded",
      "BadBuffer",  "FileNotWritten",  "BadOption",    "NoContent",
      "NoReader",   "FileNotDeleted",  "BadArgument",  "NoField",     "NoCard"};
  static_assert(IDMOD_STATUS_NOCARD + 1 == sizeof kNames / sizeof kNames[0]);
  const int number = IDMOD_FN(folder, Idmod_GetLastStatus)();
  return number >= 0 && number <= IDMOD_STATUS_NOCARD ? kNames[number] : "?";
}

// The number and the text of the last failure name the same status.
void ExpectStatusAgrees(const HostFolder& folder, const char* label) {
  const std::string text = folder.LastError();
  EXPECT_EQ(text.substr(0, text.find(':')), LastStatusName(folder)) << label;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.rfind(prefix, 0) == 0;
}

int Call(const HostFolder& folder, const char* name) {
  return folder.Export<int(IDMOD_CALL*)()>(name)();
}

int Call(const HostFolder& folder, const char* name, int argument) {
  return folder.Export<int(IDMOD_CALL*)(int)>(name)(argument);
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
  const char* status;
  int moduleCode;
};

const FailureCase kFailures[] = {
    {"no module, find", Setup::kNoUsbModule, nullptr, 0, "RDK_FindCard", -100, -3, "NoModule", 0},
    {"no module, read", Setup::kNoUsbModule, nullptr, 0, "RDK_Read_Content", 1, 99, "NoModule", 0},
    {"port closed, find", Setup::kPortClosed, nullptr, 0, "RDK_FindCard", -100, -2, "PortClosed",
     0},
    {"port closed, read", Setup::kPortClosed, nullptr, 0, "RDK_Read_Content", 1, 4, "PortClosed",
     0},
    {"read refused", Setup::kPortOpen, "SDT_ReadBaseFPMsg", 65, "RDK_Read_Content", 1, 0,
     "ModuleRefused", 65},
    {"read on a port that is not open", Setup::kPortOpen, "SDT_ReadBaseFPMsg", 1,
     "RDK_Read_Content", 1, 0, "NoReader", 1},
    {"no card found", Setup::kPortOpen, "SDT_StartFindIDCard", 128, "RDK_FindCard", -100, -1,
     "NoCard", 128},
    {"find refused", Setup::kPortOpen, "SDT_StartFindIDCard", 144, "RDK_FindCard", -100, -1,
     "ModuleRefused", 144},
    {"open refused", Setup::kPortClosed, "SDT_OpenPort", 1, "RDK_InitComm", 1001, 0, "NoReader",
     1},
    {"open refused with another code", Setup::kPortClosed, "SDT_OpenPort", 5, "RDK_InitComm", 1001,
     5, "NoReader", 5},
};

TEST(LastError, NamesTheStatusAndModuleCodeOfEachFailurePath) {
  for (const FailureCase& c : kFailures) {
    SCOPED_TRACE(c.label);
    HostSetup setup;
    if (c.setup == Setup::kNoUsbModule) setup.usbModule.clear();
    HostFolder folder(setup);
    folder.PutSampleCard("resident");
    folder.Load();
    ASSERT_EQ(1, folder.SetOption("Messages", "0"));
    if (c.setup == Setup::kPortOpen) {
      ASSERT_EQ(1, IDMOD_FN(folder, RDK_InitComm)(1001));
    }
    if (c.forcedEntry != nullptr) {
      folder.SetSetting("Results", c.forcedEntry, std::to_string(c.forcedResult).c_str());
    }
    const int result =
        c.argument == -100 ? Call(folder, c.exportName) : Call(folder, c.exportName, c.argument);
    EXPECT_EQ(c.result, result);
    int moduleCode = -12345;
    const std::string text = folder.LastError(&moduleCode);
    EXPECT_TRUE(StartsWith(text, std::string(c.status) + ": ")) << text;
    EXPECT_EQ(c.moduleCode, moduleCode);
    EXPECT_EQ(c.status, LastStatusName(folder));
  }
}

TEST(LastError, SuccessLeavesItAndEveryReadClearsItWhenItStarts) {
  HostFolder folder;
  folder.PutSampleCard("resident");
  folder.Load();
  EXPECT_EQ("Ok: no failure", folder.LastError());
  EXPECT_EQ(-2, IDMOD_FN(folder, RDK_FindCard)());
  char name[16] = {};
  EXPECT_EQ(1, IDMOD_FN(folder, GetEquipmentName)(name));
  ASSERT_EQ(1, IDMOD_FN(folder, RDK_InitComm)(1001));
  EXPECT_TRUE(StartsWith(folder.LastError(), "PortClosed: "));
  ExpectStatusAgrees(folder, "after a success");
  ASSERT_EQ(1, IDMOD_FN(folder, RDK_Read_Content)(IDMOD_READ_MODE_NO_FILES));
  EXPECT_EQ("Ok: no failure", folder.LastError());
  EXPECT_EQ(IDMOD_STATUS_OK, IDMOD_FN(folder, Idmod_GetLastStatus)());
}

TEST(LastError, BelongsToTheThreadWhoseExportFailed) {
  HostFolder folder;
  folder.Load();
  std::string otherThread;
  std::string otherStatus;
  std::thread([&] {
    EXPECT_EQ(-2, IDMOD_FN(folder, RDK_FindCard)());
    otherThread = folder.LastError();
    otherStatus = LastStatusName(folder);
  }).join();
  EXPECT_TRUE(StartsWith(otherThread, "PortClosed: "));
  EXPECT_EQ("PortClosed", otherStatus);
  EXPECT_EQ("Ok: no failure", folder.LastError());
  EXPECT_EQ("Ok", LastStatusName(folder));
}

TEST(LastError, DeliversUnderTheBufferContract) {
  HostFolder folder;
  folder.Load();
  const auto lastError = IDMOD_FN(folder, Idmod_GetLastError);
  const std::u16string expected = u"Ok: no failure";
  const int need = static_cast<int>((expected.size() + 1) * sizeof(IDMOD_WCHAR));
  IDMOD_WCHAR text[64];
  for (int declared : {need - 1, need, need + 10}) {
    SCOPED_TRACE(declared);
    std::fill(std::begin(text), std::end(text), IDMOD_WCHAR('#'));
    int size = declared;
    const int delivered = lastError(nullptr, text, &size);
    EXPECT_EQ(declared >= need ? 1 : 0, delivered);
    EXPECT_EQ(declared >= need ? need : declared, size);
    if (declared >= need) {
      EXPECT_EQ(expected, std::u16string(text, text + expected.size()));
      EXPECT_EQ(0, text[expected.size()]);
    } else {
      EXPECT_EQ(IDMOD_WCHAR('#'), text[0]);
    }
  }
  int size = need;
  EXPECT_EQ(0, lastError(nullptr, nullptr, &size));
  EXPECT_EQ(0, lastError(nullptr, text, nullptr));
}

// The accessors say why they delivered nothing.
enum class Before { kNoRead, kRead };

struct AccessorCase {
  const char* label;
  const char* card;  // the sample card on the reader; null: a card whose photo is no photo
  Before before;
  const char* accessor;
  int declaredSize;
  bool nullBuffer;
  std::string lastError;  // the whole text, or its start when it ends with ": "
};

TEST(LastError, AnAccessorThatDeliversNothingSaysWhy) {
  // The holder's name in this host's 8-bit character set, with its terminator.
  HostCharacterSet characterSet;
  const size_t nameBytes = HostEightBit(Utf16(SampleCardValue("resident", "PeopleName"))).size() + 1;
  const std::string tooSmall = "BadBuffer: a buffer or size the host passed is unusable or too "
                               "small: ";
  const AccessorCase cases[] = {
      {"no read yet", "resident", Before::kNoRead, "GetPeopleName", 64, false,
       "NoContent: no card has been read successfully since the last read started"},
      {"too small", "resident", Before::kRead, "GetPeopleName", 3, false,
       tooSmall + "needs " + std::to_string(nameBytes) + " bytes"},
      {"null buffer", "resident", Before::kRead, "GetPeopleAddress", 64, true, "BadBuffer: "},
      {"sex code size", "resident", Before::kRead, "GetSexCode", 2, false,
       tooSmall + "the size must be 4"},
      {"photo block size", "resident", Before::kRead, "GetWltData", 100, false,
       tooSmall + "needs 1024 bytes"},
      {"permit nation code", "permit-hk", Before::kRead, "GetNationCode", 64, false,
       "NoField: the card read has no such field"},
      {"no JPEG without a decoded photo", nullptr, Before::kRead, "GetJpgData", 1 << 16, false,
       "PhotoNotDecoded: "},
  };
  for (const AccessorCase& c : cases) {
    SCOPED_TRACE(c.label);
    HostFolder folder;
    if (c.card != nullptr) {
      folder.PutSampleCard(c.card);
    } else {
      folder.PutCard(MinimalCardFixture());
    }
    folder.Load();
    ASSERT_EQ(1, folder.SetOption("Messages", "0"));
    if (c.before != Before::kNoRead) {
      ASSERT_EQ(1, IDMOD_FN(folder, RDK_InitComm)(1001));
      ASSERT_EQ(1, IDMOD_FN(folder, RDK_Read_Content)(IDMOD_READ_MODE_RAW));
    }
    std::vector<char> buffer(static_cast<size_t>(std::max(c.declaredSize, 4)), '#');
    int size = c.declaredSize;
    EXPECT_EQ(0, folder.Export<int(IDMOD_CALL*)(char*, int*)>(c.accessor)(
                     c.nullBuffer ? nullptr : buffer.data(), &size));
    ExpectStatusAgrees(folder, c.label);
    const std::string text = folder.LastError();
    if (c.lastError.size() > 2 && c.lastError.substr(c.lastError.size() - 2) == ": ") {
      EXPECT_TRUE(StartsWith(text, c.lastError)) << text;
    } else {
      EXPECT_EQ(c.lastError, text);
    }
  }
}

// A delivery after a failure leaves the failure; a last-error buffer too small for the text does
// not replace it either.
TEST(LastError, AccessorSuccessAndASmallTextBufferLeaveTheFailure) {
  HostFolder folder;
  folder.PutSampleCard("resident");
  folder.Load();
  ASSERT_EQ(1, IDMOD_FN(folder, RDK_InitComm)(1001));
  ASSERT_EQ(1, IDMOD_FN(folder, RDK_Read_Content)(IDMOD_READ_MODE_RAW));
  char small[2];
  int size = 2;
  ASSERT_EQ(0, IDMOD_FN(folder, GetPeopleName)(small, &size));
  IDMOD_WCHAR name[IDMOD_FIELD_SIZE / 2];
  size = sizeof name;
  EXPECT_EQ(1, IDMOD_FN(folder, GetPeopleNameU)(name, &size));
  IDMOD_WCHAR tiny[4];
  int tinySize = static_cast<int>(sizeof tiny);
  EXPECT_EQ(0, IDMOD_FN(folder, Idmod_GetLastError)(nullptr, tiny, &tinySize));
  EXPECT_TRUE(StartsWith(folder.LastError(), "BadBuffer: "));
}

}  // namespace
}  // namespace idmod::exports
