// The published code of every export for every status, and the demo hosts'
// table of codes in words checked against it: a code the library can give
// must have words, and words must not name a code the library never gives.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "ResultCodes.h"
#include "core/api/PublishedCodes.h"

namespace idmod::test {
namespace {

using S = ReaderStatus;

struct CodeCase {
  Export exportName;
  ReaderResult result;
  int value;
  int expected;
};

TEST(PublishedCodes, EachExportTranslatesItsStatuses) {
  const CodeCase cases[] = {
      {Export::InitComm, {S::Ok, 144}, 0, 1},
      {Export::InitComm, {S::NoModule}, 0, -2},
      {Export::InitComm, {S::SecurityModuleNotReady, 1}, 0, 144},
      {Export::InitComm, {S::ModuleRefused, 1}, 0, 0},
      {Export::InitComm, {S::ModuleRefused, 0}, 0, 0},
      {Export::InitComm, {S::ModuleRefused, 2}, 0, 2},
      {Export::InitComm, {S::ModuleRefused, -2}, 0, -2},
      {Export::CloseComm, {S::ModuleRefused, 5}, 0, 0},
      {Export::CloseComm, {S::PortClosed}, 0, -1},
      {Export::SetBaudRate, {S::Ok, 144}, 0, 144},
      {Export::SetBaudRate, {S::ModuleRefused, 77}, 0, 77},
      {Export::SetBaudRate, {S::NoEntryPoint}, 0, -1},
      {Export::FindCard, {S::ModuleRefused, 144}, 0, -1},
      {Export::SelectCard, {S::NoModule}, 0, -3},
      {Export::AuthenticateFind, {S::Ok, 159}, 0, kAuthenticateContinues},
      {Export::AuthenticateFind, {S::ModuleRefused, 128}, 0, 2},
      {Export::AuthenticateSelect, {S::ModuleRefused, 1}, 0, 3},
      {Export::AuthenticateSelect, {S::PortClosed}, 0, 4},
      {Export::CardInPosition, {S::Ok, 144}, 0, 0},
      {Export::CardInPosition, {S::Ok, 144}, 1, 1},
      {Export::CardInPosition, {S::NoEntryPoint}, 0, -3},
      {Export::SwitchAntenna, {S::ModuleRefused, 9}, 0, 9},
      {Export::GetStatus, {S::ModuleRefused, 1}, 0, -1},
      {Export::GetStatus, {S::NoModule}, 0, -1},
      {Export::ReadContent, {S::NoCardKind}, 0, 0},
      {Export::ReadContent, {S::PortClosed}, 0, 4},
      {Export::ReadContent, {S::NoModule}, 0, 99},
      {Export::ReadContent, {S::BadBuffer}, 0, 99},
      {Export::GetSAMID, {S::PortClosed}, 0, 0},
      {Export::ReadSDT, {S::PhotoNotDecoded, -1}, 0, -5},
      {Export::ReadSDT, {S::BadBuffer}, 0, -4},
      {Export::DecodeWltData, {S::PhotoNotDecoded}, 0, 0},
  };
  for (const CodeCase& c : cases) {
    EXPECT_EQ(c.expected, PublishedCode(c.exportName, c.result, c.value))
        << static_cast<int>(c.exportName) << " " << StatusName(c.result.status) << " "
        << c.result.moduleCode;
  }
}

// NoCard and NoReader only name a module failure: every export publishes them with the code it
// gives for that module answer as ModuleRefused, for every answer a module may give.
TEST(PublishedCodes, NoCardAndNoReaderKeepEveryExportsCodeOfTheModuleFailure) {
  const Export exports[] = {Export::InitComm,
                            Export::CloseComm,
                            Export::SetBaudRate,
                            Export::FindCard,
                            Export::SelectCard,
                            Export::AuthenticateFind,
                            Export::AuthenticateSelect,
                            Export::CardInPosition,
                            Export::SwitchAntenna,
                            Export::GetStatus,
                            Export::ReadContent,
                            Export::GetSAMID,
                            Export::ReadSDT,
                            Export::DecodeWltData};
  for (const Export e : exports) {
    for (const int answer : {1, 2, 3, 33, 65, 128, 129, 145, -1, 0}) {
      const int refused = PublishedCode(e, {S::ModuleRefused, answer});
      EXPECT_EQ(refused, PublishedCode(e, {S::NoCard, answer}))
          << static_cast<int>(e) << " " << answer;
      EXPECT_EQ(refused, PublishedCode(e, {S::NoReader, answer}))
          << static_cast<int>(e) << " " << answer;
    }
  }
  EXPECT_EQ(0, PublishedCode(Export::InitComm, {S::NoReader, 1}));
  EXPECT_EQ(2, PublishedCode(Export::AuthenticateFind, {S::NoCard, 128}));
  EXPECT_EQ(3, PublishedCode(Export::AuthenticateSelect, {S::NoCard, 129}));
  EXPECT_EQ(0, PublishedCode(Export::ReadContent, {S::NoCard, 128}));
  EXPECT_EQ(-1, PublishedCode(Export::ReadSDT, {S::NoReader, 2}));
}

// The demo table names exports as the host sees them; Authenticate's two
// steps are one export there.
const std::map<Export, std::string> kExportNames = {
    {Export::InitComm, "RDK_InitComm"},
    {Export::CloseComm, "RDK_CloseComm"},
    {Export::SetBaudRate, "RDK_SetBaudRate"},
    {Export::FindCard, "RDK_FindCard"},
    {Export::SelectCard, "RDK_SelectCard"},
    {Export::AuthenticateFind, "RDK_Authenticate"},
    {Export::AuthenticateSelect, "RDK_Authenticate"},
    {Export::CardInPosition, "RDK_CardInPosition"},
    {Export::SwitchAntenna, "RDK_SwitchAntenna"},
    {Export::GetStatus, "RDK_GetStatus"},
    {Export::ReadContent, "RDK_Read_Content, RDK_Read_FPContent"},
    {Export::GetSAMID, "RDK_GetSAMID, RDK_GetSAMIDU"},
    {Export::ReadSDT, "RDK_Read_SDT"},
    {Export::DecodeWltData, "DecodeWltData"},
};

struct Published {
  std::set<int> codes;       // fixed codes the export can give
  bool passesOther = false;  // it also passes on values of the module's own
};

std::map<std::string, Published> LibraryCodes() {
  std::map<std::string, Published> codes;
  int count = 0;
  const PublishedCodeRow* rows = PublishedCodeRows(count);
  for (int i = 0; i < count; ++i) {
    Published& published = codes[kExportNames.at(rows[i].exportName)];
    if (rows[i].code == kPassModuleCode || rows[i].code == kPassValue) {
      published.passesOther = true;
    } else if (rows[i].code != kAuthenticateContinues) {
      published.codes.insert(rows[i].code);
    }
  }
  for (const auto& [exportName, name] : kExportNames) {
    codes[name].codes.insert(OtherStatusCode(exportName));
  }
  return codes;
}

TEST(PublishedCodes, DemoWordsCoverExactlyTheCodesTheLibraryGives) {
  std::map<std::string, Published> library = LibraryCodes();
  std::map<std::string, Published> demo;
  for (const idmod_examples::ResultCode& row : idmod_examples::kResultCodes) {
    if (library.count(row.exports) == 0) continue;  // accessors and the like
    if (row.code == idmod_examples::kAnyOtherCode) {
      demo[row.exports].passesOther = true;
    } else {
      demo[row.exports].codes.insert(row.code);
    }
  }
  for (const auto& [name, published] : library) {
    SCOPED_TRACE(name);
    ASSERT_EQ(1u, demo.count(name)) << "the demo table has no words for it";
    // A value passed through from the module may equal a fixed code that the
    // demo table names (144 from a baud-rate change, say).
    for (int code : published.codes) {
      EXPECT_TRUE(demo[name].codes.count(code) != 0) << "no words for " << code;
    }
    for (int code : demo[name].codes) {
      EXPECT_TRUE(published.codes.count(code) != 0 || published.passesOther)
          << "words for " << code << ", which the library never gives";
    }
    EXPECT_EQ(published.passesOther, demo[name].passesOther) << "the row for other codes";
  }
}

// The header's result-code constants, group by group: every fixed code the
// library can give has a name, and no name stands for a code it never gives.
// The numbers of Idmod_GetLastStatus stand together, from IDMOD_STATUS_OK to its declaration.
bool IsLastStatusBlockStart(const std::string& line) { return line == "#define IDMOD_STATUS_OK 0"; }
bool IsLastStatusBlockEnd(const std::string& line) {
  return line.find("Idmod_GetLastStatus(void);") != std::string::npos;
}

std::map<std::string, std::set<int>> HeaderCodes() {
  static const std::map<std::string, std::string> kGroups = {
      {"INITCOMM", "RDK_InitComm"},
      {"CLOSECOMM", "RDK_CloseComm"},
      {"BAUDRATE", "RDK_SetBaudRate"},
      {"PRESENCE", "RDK_FindCard"},
      {"AUTH", "RDK_Authenticate"},
      {"POSITION", "RDK_CardInPosition"},
      {"ANTENNA", "RDK_SwitchAntenna"},
      {"STATUS", "RDK_GetStatus"},
      {"READ", "RDK_Read_Content, RDK_Read_FPContent"},
      {"SAMID", "RDK_GetSAMID, RDK_GetSAMIDU"},
      {"RAW", "RDK_Read_SDT"},
      {"DECODE", "DecodeWltData"},
  };
  std::map<std::string, std::set<int>> codes;
  std::ifstream header(IDMOD_HEADER);
  std::string line;
  const std::regex define(R"(^#define IDMOD_([A-Z]+)_([A-Z_]+) \(?(-?[0-9]+)\)?( .*)?$)");
  bool lastStatuses = false;
  while (std::getline(header, line)) {
    // Idmod_GetLastStatus's numbers share the IDMOD_STATUS_ prefix with RDK_GetStatus's codes.
    if (IsLastStatusBlockStart(line)) lastStatuses = true;
    if (lastStatuses) {
      lastStatuses = !IsLastStatusBlockEnd(line);
      continue;
    }
    std::smatch m;
    if (!std::regex_match(line, m, define)) continue;
    auto group = kGroups.find(m[1]);
    // READ_MODE_ and SAMID_SIZE are read modes and sizes, not result codes.
    if (group == kGroups.end() || m[2].str().rfind("MODE_", 0) == 0 ||
        m[2].str().rfind("SIZE", 0) == 0) {
      continue;
    }
    codes[group->second].insert(std::stoi(m[3]));
  }
  return codes;
}

TEST(PublishedCodes, HeaderNamesExactlyTheCodesTheLibraryGives) {
  std::map<std::string, Published> library = LibraryCodes();
  // Select shares its codes and their names with Find.
  library.erase("RDK_SelectCard");
  const std::map<std::string, std::set<int>> header = HeaderCodes();
  ASSERT_EQ(library.size(), header.size());
  for (const auto& [name, published] : library) {
    SCOPED_TRACE(name);
    ASSERT_EQ(1u, header.count(name)) << "the header names none of its codes";
    EXPECT_EQ(published.codes, header.at(name));
  }
}

// Idmod_GetLastStatus returns a status's place in ReaderStatus: the header names every status
// under its stable name in capitals, at that number, and nothing else.
TEST(PublishedCodes, HeaderNumbersEveryStatusInItsOrder) {
  std::map<std::string, int> header;
  std::ifstream file(IDMOD_HEADER);
  std::string line;
  const std::regex define(R"(^#define IDMOD_STATUS_([A-Z]+) ([0-9]+)$)");
  bool inBlock = false;
  while (std::getline(file, line)) {
    if (IsLastStatusBlockStart(line)) inBlock = true;
    if (!inBlock) continue;
    if (IsLastStatusBlockEnd(line)) break;
    std::smatch m;
    if (std::regex_match(line, m, define)) header[m[1]] = std::stoi(m[2]);
  }
  std::map<std::string, int> library;
  for (int number = 0; std::string(StatusName(static_cast<ReaderStatus>(number))) != "Unknown";
       ++number) {
    std::string name = StatusName(static_cast<ReaderStatus>(number));
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    library[name] = number;
  }
  ASSERT_GE(library.size(), 16u);
  EXPECT_EQ(library, header);
}

}  // namespace
}  // namespace idmod::test
