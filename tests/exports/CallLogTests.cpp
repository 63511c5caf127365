// The Log option: a line per export call with its arguments, result and the
// module's code, bounded in size, and never any of the card's content.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ExportsHost.h"
#include "TestCards.h"

namespace idmod::exports {
namespace {

using VersionFn = int(IDMOD_CALL*)();
using WideAccessorFn = int(IDMOD_CALL*)(IDMOD_WCHAR*, int*);
using AnsiAccessorFn = int(IDMOD_CALL*)(char*, int*);
using WideIdentityFn = int(IDMOD_CALL*)(IDMOD_WCHAR*);

std::string LogText(const fs::path& path) {
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// The log's lines without the time stamp and thread id that begin each: what a call wrote. A
// card's number such as an authority code can equal a thread id by chance.
std::string LoggedCalls(const std::string& text) {
  std::string calls;
  size_t begin = 0;
  while (begin < text.size()) {
    size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    size_t start = text.find(' ', begin);
    if (start != std::string::npos && start < end) start = text.find(' ', start + 1);
    if (start != std::string::npos && start < end) calls.append(text, start + 1, end - start);
    begin = end + 1;
  }
  return calls;
}

// Every text a host can fetch of a card, in the UTF-16 forms.
const char* const kWideFields[] = {
    "GetPeopleNameU",     "GetPeopleSexU",          "GetPeopleNationU",
    "GetPeopleBirthdayU", "GetPeopleAddressU",      "GetPeopleIDCodeU",
    "GetDepartmentU",     "GetStartDateU",          "GetEndDateU",
    "GetNewAppMsgU",      "GetPeopleChineseNameU",  "GetPeopleCertVersionU",
    "GetPassCheckIDU",    "GetOldIDCardNumberU",    "GetStandbyENameU",
    "GetNationCodeU",     "GetCertTypeU",           "Getbase64BMPDataU",
    "Getbase64JpgDataU",  "Getbase64FrontBMPDataU", "Getbase64backBMPDataU",
};

const char* const kAnsiFields[] = {"GetPeopleName", "GetPeopleAddress", "GetPeopleIDCode",
                                   "GetNationCode", "GetCertType",      "GetEquipmentName"};

std::u16string WideValue(const HostFolder& lib, const char* name) {
  std::vector<IDMOD_WCHAR> text(1 << 20, 0);
  int size = static_cast<int>(text.size() * sizeof(IDMOD_WCHAR));
  if (lib.Export<WideAccessorFn>(name)(text.data(), &size) != 1) return {};
  return reinterpret_cast<const char16_t*>(text.data());
}

// The ways a value could have been written: UTF-16, UTF-8, the host's 8-bit character set and
// GBK.
std::vector<std::string> Encodings(const std::u16string& value) {
  return {std::string(reinterpret_cast<const char*>(value.data()), value.size() * 2), Utf8(value),
          HostEightBit(value), HostEightBit(value, true)};
}

TEST(CallLog, NamesEachCallWithItsArgumentsResultAndModuleCode) {
  OptionFolder folder;
  const fs::path log = folder.Lib().File("calls.log");
  folder.Lib().Load();
  ASSERT_EQ(1, folder.SetOption("Log", HostPath(log).c_str()));
  ASSERT_EQ(1, folder.Lib().Call("RDK_InitComm", 1001));
  EXPECT_EQ(0, folder.Lib().Call("RDK_FindCard"));
  folder.Lib().ForceResult("SDT_SelectIDCard", 129);
  EXPECT_EQ(-1, folder.Lib().Call("RDK_SelectCard"));
  EXPECT_EQ(1, folder.Lib().Call("RDK_Read_Content", 4));
  EXPECT_EQ(1, folder.Lib().Call("RDK_OpenLog", 7));
  int size = 3;
  char small[3];
  EXPECT_EQ(0, folder.Lib().Export<AnsiAccessorFn>("GetPeopleName")(small, &size));
  const std::string text = LogText(log);
  for (const char* line :
       {" RDK_InitComm(port=1001) = 1 module=144", " RDK_FindCard() = 0 module=159",
        " RDK_SelectCard() = -1 module=129", " RDK_Read_Content(readMode=4) = 1 module=144",
        " RDK_OpenLog(argument=7) = 1", " GetPeopleName() = 0"}) {
    EXPECT_NE(std::string::npos, text.find(line + std::string(kLogLineEnd))) << line << "\nin:\n"
                                                                           << text;
  }
  // The option call itself is the first line: "<UTC time> <thread> Idmod_SetOption() = 1".
  ASSERT_GT(text.size(), 24u);
  EXPECT_EQ('T', text[10]);
  EXPECT_EQ('Z', text[23]);
  EXPECT_NE(std::string::npos, text.find(" Idmod_SetOption() = 1" + std::string(kLogLineEnd)));
}

TEST(CallLog, NamedInTheIniSeesTheVeryFirstCall) {
  OptionFolder folder;
  const fs::path log = folder.Lib().File("first.log");
  folder.WriteIni("[Options]\r\nLog=" + HostPath(log) + "\r\n");
  folder.Lib().Load();
  EXPECT_EQ(0, folder.Lib().Call("GetIssuesNum", 0));
  const std::string text = LogText(log);
  const std::string firstLine = text.substr(0, text.find('\n') + 1);
  EXPECT_NE(std::string::npos, firstLine.find(" GetIssuesNum() = 0" + std::string(kLogLineEnd))) << text;
}

TEST(CallLog, AnUnusablePathIsRefusedAndEmptyStopsTheLog) {
  OptionFolder folder;
  folder.Lib().Load();
  const fs::path missingFolder = folder.Lib().Path() / "no-such-folder" / "calls.log";
  EXPECT_EQ(0, folder.SetOption("Log", HostPath(missingFolder).c_str()));
  EXPECT_EQ(0u, folder.LastError().rfind("BadOption: ", 0));
  EXPECT_FALSE(fs::exists(missingFolder));

  const fs::path log = folder.Lib().File("calls.log");
  ASSERT_EQ(1, folder.SetOption("Log", HostPath(log).c_str()));
  ASSERT_EQ(1, folder.SetOption("Log", ""));
  const std::string before = LogText(log);
  EXPECT_EQ(1, folder.Lib().Call("RDK_OpenLog", 1));
  EXPECT_EQ(before, LogText(log));
}

TEST(CallLog, RollsOverAndStaysBounded) {
  OptionFolder folder;
  const fs::path log = folder.Lib().File("calls.log");
  folder.Lib().Load();
  ASSERT_EQ(1, folder.SetOption("Log", HostPath(log).c_str()));
  const auto version = folder.Lib().Export<VersionFn>("Idmod_GetVersion");
  // About 60 bytes a line: past two files' worth of calls.
  for (int i = 0; i < 40000; ++i) version();
  const size_t limit = 1024 * 1024;
  const std::vector<uint8_t> current = ReadFileBytes(log);
  const std::vector<uint8_t> older = ReadFileBytes(log.string() + ".1");
  EXPECT_LE(current.size(), limit);
  EXPECT_LE(older.size(), limit);
  EXPECT_GT(older.size(), limit - 100);
  // Whole lines only: each file ends a line.
  ASSERT_FALSE(older.empty());
  EXPECT_EQ('\n', older.back());
  EXPECT_EQ('2', static_cast<char>(current.front()));
}

// calls.log.1 cannot be replaced (a folder holds the name): the log the library made starts again
// in place, but a log file that was there before the library opened it is never emptied; the log
// stops at the limit instead.
TEST(CallLog, AtTheLimitEmptiesOnlyAFileItMade) {
  const size_t limit = 1024 * 1024;
  for (const bool earlier : {false, true}) {
    SCOPED_TRACE(earlier ? "a file that was there" : "a file the library made");
    OptionFolder folder;
    const fs::path log = folder.Lib().File("calls.log");
    ASSERT_TRUE(fs::create_directory(log.string() + ".1"));
    const std::string kept = std::string("a line the operator keeps") + kLogLineEnd;
    if (earlier) WriteFileBytes(log, Bytes(kept.begin(), kept.end()));
    folder.Lib().Load();
    ASSERT_EQ(1, folder.SetOption("Log", HostPath(log).c_str()));
    const auto version = folder.Lib().Export<VersionFn>("Idmod_GetVersion");
    for (int i = 0; i < 20000; ++i) version();
    ASSERT_EQ(1, folder.SetOption("Log", ""));
    const std::string text = LogText(log);
    EXPECT_LE(text.size(), limit);
    if (earlier) {
      EXPECT_EQ(0u, text.rfind(kept, 0));
      EXPECT_GT(text.size(), limit - 100);
    } else {
      EXPECT_LT(text.size(), limit / 2);
      EXPECT_EQ('2', text.front());
    }
  }
}

// Reads every sample card in every mode with the log on, fetches every field,
// and searches the log for each value in each encoding it could take.
TEST(CallLog, HoldsNoFieldOfAnySampleCard) {
  HostCharacterSet characterSet;
  for (const char* card : kSampleCards) {
    const std::string label = card;
    OptionFolder folder;
    folder.Lib().PutSampleCard(card);
    const fs::path log = folder.Lib().File("calls.log");
    folder.Lib().Load();
    ASSERT_EQ(1, folder.SetOption("Log", HostPath(log).c_str()));
    ASSERT_EQ(1, folder.Lib().Call("RDK_InitComm", 1001)) << label;
    std::vector<std::u16string> values;
    for (int mode : {2, 3, 4, 1}) {
      ASSERT_EQ(1, folder.Lib().Call("RDK_Read_Content", mode)) << label << " mode " << mode;
      for (const char* name : kAnsiFields) {
        std::vector<char> text(1 << 16, '\0');
        int size = static_cast<int>(text.size());
        folder.Lib().Export<AnsiAccessorFn>(name)(text.data(), &size);
      }
      for (const char* name : kWideFields) values.push_back(WideValue(folder.Lib(), name));
    }
    IDMOD_WCHAR identity[128] = {};
    ASSERT_EQ(1, folder.Lib().Export<WideIdentityFn>("RDK_GetSAMIDU")(identity));
    values.push_back(reinterpret_cast<const char16_t*>(identity));
    values.push_back(folder.PeopleName());
    const std::string text = LoggedCalls(LogText(log));
    ASSERT_NE(std::string::npos, text.find("GetPeopleNameU() = 1")) << label;
    size_t searched = 0;
    for (const std::u16string& value : values) {
      // Short values (a sex code, a one-letter kind) are no personal data on their own and
      // could match a thread id by chance.
      if (value.size() < 4) continue;
      ++searched;
      for (const std::string& form : Encodings(value)) {
        EXPECT_EQ(std::string::npos, text.find(form.substr(0, 64)))
            << label << ": the log holds " << Utf8(value).substr(0, 40);
      }
    }
    EXPECT_GE(searched, 8u) << label;
  }
}

}  // namespace
}  // namespace idmod::exports
