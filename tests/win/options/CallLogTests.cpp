// The Log option: a line per export call with its arguments, result and the
// module's code, bounded in size, and never any of the card's content.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OptionFolder.h"

namespace idmod::test {
namespace {

using VersionFn = int(__stdcall*)();
using WideAccessorFn = int(__stdcall*)(wchar_t*, int*);
using AnsiAccessorFn = int(__stdcall*)(char*, int*);
using WideIdentityFn = int(__stdcall*)(wchar_t*);

// Keeps the bytes as they are, line ends and zero bytes included, so the tests can look for "\r\n"
// and for UTF-16 text.
std::string LogText(const std::wstring& path) {
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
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

// HoldsNoFieldOfAnySampleCard calls these for the log lines they cause and drops what they
// deliver; the values it searches for come from the wide forms.
const char* const kAnsiFields[] = {"GetPeopleName", "GetPeopleAddress", "GetPeopleIDCode",
                                   "GetNationCode", "GetCertType",      "GetEquipmentName"};

std::wstring WideValue(const LibraryFolder& lib, const char* name) {
  std::vector<wchar_t> text(1 << 20, L'\0');
  // The size is in bytes, not characters: 1 << 20 characters make 2 MiB.
  int size = static_cast<int>(text.size() * sizeof(wchar_t));
  if (lib.Export<WideAccessorFn>(name)(text.data(), &size) != 1) return {};
  // Ends at the first zero character, not at the delivered size. A refused call gives an empty
  // string instead, which the search later skips as too short.
  return text.data();
}

// The ways a value could have been written: UTF-16, UTF-8 and the ANSI code page.
std::vector<std::string> Encodings(const std::wstring& value) {
  std::vector<std::string> forms;
  // The raw memory of the text: L"ab" becomes the 4 bytes 'a', 0, 'b', 0.
  forms.emplace_back(reinterpret_cast<const char*>(value.data()), value.size() * sizeof(wchar_t));
  for (UINT page : {static_cast<UINT>(CP_UTF8), static_cast<UINT>(CP_ACP)}) {
    // The length is passed instead of -1, so the result has no terminator. A zero byte at its end
    // would keep the form from matching inside a log line.
    const int length = WideCharToMultiByte(page, 0, value.c_str(), static_cast<int>(value.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(page, 0, value.c_str(), static_cast<int>(value.size()), bytes.data(),
                        length, nullptr, nullptr);
    forms.push_back(bytes);
  }
  return forms;
}

TEST(CallLog, NamesEachCallWithItsArgumentsResultAndModuleCode) {
  OptionFolder folder;
  const std::wstring log = folder.Lib().File(L"calls.log");
  folder.Lib().Load();
  ASSERT_EQ(1, folder.SetOption(L"Log", log.c_str()));
  ASSERT_EQ(1, folder.Lib().Call("RDK_InitComm", 1001));
  EXPECT_EQ(0, folder.Lib().Call("RDK_FindCard"));
  // The forced 129 must turn up as the module code on the RDK_SelectCard line, while the export
  // itself gives -1.
  folder.Lib().ForceResult("SDT_SelectIDCard", 129);
  EXPECT_EQ(-1, folder.Lib().Call("RDK_SelectCard"));
  EXPECT_EQ(1, folder.Lib().Call("RDK_Read_Content", 4));
  EXPECT_EQ(1, folder.Lib().Call("RDK_OpenLog", 7));
  // Three bytes are too few for the name, so the call is refused; its line must still be written,
  // with the result 0.
  int size = 3;
  char small[3];
  EXPECT_EQ(0, folder.Lib().Export<AnsiAccessorFn>("GetPeopleName")(small, &size));
  const std::string text = LogText(log);
  // The leading space and the closing "\r\n" pin each line's whole tail. They also show that
  // RDK_OpenLog and GetPeopleName log no module code, and that GetPeopleName logs no argument.
  for (const char* line :
       {" RDK_InitComm(port=1001) = 1 module=144\r\n", " RDK_FindCard() = 0 module=159\r\n",
        " RDK_SelectCard() = -1 module=129\r\n", " RDK_Read_Content(readMode=4) = 1 module=144\r\n",
        " RDK_OpenLog(argument=7) = 1\r\n", " GetPeopleName() = 0\r\n"}) {
    EXPECT_NE(std::string::npos, text.find(line)) << line << "\nin:\n" << text;
  }
  // The option call itself is the first line: "<UTC time> <thread> Idmod_SetOption() = 1".
  ASSERT_GT(text.size(), 24u);
  // The time takes 24 characters: a 10-character date, 'T' at index 10, 12 characters of time down
  // to milliseconds, and 'Z' at index 23.
  EXPECT_EQ('T', text[10]);
  EXPECT_EQ('Z', text[23]);
  EXPECT_NE(std::string::npos, text.find(" Idmod_SetOption() = 1\r\n"));
}

TEST(CallLog, NamedInTheIniSeesTheVeryFirstCall) {
  OptionFolder folder;
  const std::wstring log = folder.Lib().File(L"first.log");
  // Narrows character by character, which keeps the path intact only while it is plain ASCII.
  const std::string narrow(log.begin(), log.end());
  // The ini has to be in place before Load, as no option call follows that could switch the log
  // on.
  folder.WriteIni("[Options]\r\nLog=" + narrow + "\r\n");
  folder.Lib().Load();
  EXPECT_EQ(0, folder.Lib().Call("GetIssuesNum", 0));
  const std::string text = LogText(log);
  // If the log has no line end, npos + 1 wraps to 0, the first line is empty and the check below
  // fails.
  const std::string firstLine = text.substr(0, text.find('\n') + 1);
  EXPECT_NE(std::string::npos, firstLine.find(" GetIssuesNum() = 0\r\n")) << text;
}

TEST(CallLog, AnUnusablePathIsRefusedAndEmptyStopsTheLog) {
  OptionFolder folder;
  folder.Lib().Load();
  const std::wstring missingFolder = folder.Lib().File(L"no-such-folder\\calls.log");
  EXPECT_EQ(0, folder.SetOption(L"Log", missingFolder.c_str()));
  // rfind from position 0 can match only at the start, so this gives 0 just when the error begins
  // with "BadOption: ".
  EXPECT_EQ(0u, folder.LastError().rfind(L"BadOption: ", 0));
  EXPECT_FALSE(FileExists(missingFolder));

  const std::wstring log = folder.Lib().File(L"calls.log");
  ASSERT_EQ(1, folder.SetOption(L"Log", log.c_str()));
  ASSERT_EQ(1, folder.SetOption(L"Log", L""));
  // Taken after the log was stopped, so a line the stopping call itself may have written is
  // already in it.
  const std::string before = LogText(log);
  EXPECT_EQ(1, folder.Lib().Call("RDK_OpenLog", 1));
  EXPECT_EQ(before, LogText(log));
}

TEST(CallLog, RollsOverAndStaysBounded) {
  OptionFolder folder;
  const std::wstring log = folder.Lib().File(L"calls.log");
  folder.Lib().Load();
  ASSERT_EQ(1, folder.SetOption(L"Log", log.c_str()));
  const auto version = folder.Lib().Export<VersionFn>("Idmod_GetVersion");
  // About 60 bytes a line: past two files' worth of calls.
  for (int i = 0; i < 40000; ++i) version();
  const size_t limit = 1024 * 1024;
  // 40000 lines of about 60 bytes make some 2.4 MB, more than the 2 MiB two full files can hold.
  // The older file has thus been replaced at least once, and neither file may have outgrown the
  // limit.
  const std::vector<uint8_t> current = ReadFileBytes(log);
  const std::vector<uint8_t> older = ReadFileBytes(log + L".1");
  EXPECT_LE(current.size(), limit);
  EXPECT_LE(older.size(), limit);
  // A file is rolled over only when the next line no longer fits, so less than 100 bytes of it
  // stay unused.
  EXPECT_GT(older.size(), limit - 100);
  // Whole lines only: each file ends a line.
  ASSERT_FALSE(older.empty());
  EXPECT_EQ('\n', older.back());
  // The first digit of the year: after a rollover the new file begins with a whole line, not with
  // the rest of one.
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
    const std::wstring log = folder.Lib().File(L"calls.log");
    ASSERT_TRUE(CreateDirectoryW((log + L".1").c_str(), nullptr));
    const std::string kept = "a line the operator keeps\r\n";
    if (earlier) {
      HANDLE file = CreateFileW(log.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
      ASSERT_NE(file, INVALID_HANDLE_VALUE);
      DWORD written = 0;
      WriteFile(file, kept.data(), static_cast<DWORD>(kept.size()), &written, nullptr);
      CloseHandle(file);
    }
    folder.Lib().Load();
    ASSERT_EQ(1, folder.SetOption(L"Log", log.c_str()));
    const auto version = folder.Lib().Export<VersionFn>("Idmod_GetVersion");
    for (int i = 0; i < 20000; ++i) version();
    ASSERT_EQ(1, folder.SetOption(L"Log", L""));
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
  for (const SampleCard& card : kSampleCards) {
    const std::string label(card.card, card.card + wcslen(card.card));
    // A fresh folder and log for each card, so a match can be laid to the card named in the label.
    OptionFolder folder;
    folder.Lib().PutCardFile(SampleCardPath(card.card));
    const std::wstring log = folder.Lib().File(L"calls.log");
    folder.Lib().Load();
    ASSERT_EQ(1, folder.SetOption(L"Log", log.c_str()));
    ASSERT_EQ(1, folder.Lib().Call("RDK_InitComm", 1001)) << label;
    std::vector<std::wstring> values;
    for (int mode : {2, 3, 4, 1}) {
      ASSERT_EQ(1, folder.Lib().Call("RDK_Read_Content", mode)) << label << " mode " << mode;
      for (const char* name : kAnsiFields) {
        std::vector<char> text(1 << 16, '\0');
        int size = static_cast<int>(text.size());
        folder.Lib().Export<AnsiAccessorFn>(name)(text.data(), &size);
      }
      // Collected anew in each mode, since the modes need not deliver the same fields; refused
      // ones come back empty.
      for (const char* name : kWideFields) values.push_back(WideValue(folder.Lib(), name));
    }
    wchar_t identity[128] = {};
    ASSERT_EQ(1, folder.Lib().Export<WideIdentityFn>("RDK_GetSAMIDU")(identity));
    values.push_back(identity);
    values.push_back(folder.PeopleName());
    const std::string text = LogText(log);
    // Proves that the log was running and that a name was really delivered. Without it an empty
    // log would pass the search.
    ASSERT_NE(std::string::npos, text.find(" GetPeopleNameU() = 1")) << label;
    size_t searched = 0;
    for (const std::wstring& value : values) {
      // Short values (a sex code, a one-letter kind) are no personal data on their own and
      // could match a thread id by chance.
      if (value.size() < 4) continue;
      ++searched;
      for (const std::string& form : Encodings(value)) {
        // The first 64 bytes are enough to find a long value such as a Base64 photo, even if the
        // log had cut it short. In UTF-16 that is 32 characters.
        EXPECT_EQ(std::string::npos, text.find(form.substr(0, 64)))
            << label << ": the log holds " << std::string(value.begin(), value.end()).substr(0, 40);
      }
    }
    // Guards against a search that passes because nearly every value was empty or short.
    EXPECT_GE(searched, 8u) << label;
  }
}

}  // namespace
}  // namespace idmod::test
