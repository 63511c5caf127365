// The API reference's table of what every export returns with no reader-module library, held
// against the library: each row's export is called in a folder that lacks a module file, and
// must give the row's result and leave the row's last error. A row that the library contradicts,
// or an export of the catalogue that the table leaves out, fails here.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CardFixtureFile.h"
#include "Idmod.h"
#include "LibraryFolder.h"

namespace idmod::test {
namespace {

struct DocRow {
  int result = 0;
  std::string lastError;  // empty: the row says nothing of it
};

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// The rows between the table's markers, by export; "Get..." stands for every accessor.
std::map<std::string, DocRow> DocumentedRows() {
  std::ifstream page(IDMOD_API_REFERENCE);
  std::string line;
  bool inTable = false;
  std::map<std::string, DocRow> rows;
  // | `Export` ... | result ... | `Status` or words |
  const std::regex row(
      R"(^\| `([A-Za-z_.]+)`[^|]*\| (-?[0-9]+)[^|]*\|(?: `([A-Za-z]+)`)?[^|]*\|$)");
  while (std::getline(page, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("<!-- no-module-results", 0) == 0) inTable = true;
    if (line.rfind("<!-- end no-module-results", 0) == 0) break;
    std::smatch m;
    if (inTable && std::regex_match(line, m, row)) {
      rows[m[1]] = DocRow{std::stoi(m[2]), m[3]};
    }
  }
  return rows;
}

std::vector<std::string> CatalogueNames() {
  std::vector<std::string> names;
  std::ifstream catalogue(IDMOD_EXPORT_CATALOGUE);
  std::string line;
  while (std::getline(catalogue, line)) {
    line = line.substr(0, line.find('#'));
    std::istringstream fields(line);
    int ordinal = 0;
    std::string name;
    if (fields >> ordinal >> name && ordinal < 101) names.push_back(name);
  }
  return names;
}

bool IsAccessor(const std::string& name) {
  return name.rfind("Get", 0) == 0 && name != "GetEquipmentName";
}

std::string LastErrorStatus(const LibraryFolder& lib) {
  using LastErrorFn = int(__stdcall*)(int*, wchar_t*, int*);
  wchar_t text[512] = {};
  int size = static_cast<int>(sizeof text);
  if (lib.Export<LastErrorFn>("Idmod_GetLastError")(nullptr, text, &size) != 1) return "?";
  const std::wstring message(text);
  return Narrow(message.substr(0, message.find(L':')));
}

// Calls one export with sound arguments for it.
int CallExport(const LibraryFolder& lib, const std::string& name,
               const std::vector<uint8_t>& compressedPhoto) {
  using IntFn = int(__stdcall*)(int);
  using BufferFn = int(__stdcall*)(void*);
  using SizedFn = int(__stdcall*)(void*, int*);
  static const std::map<std::string, int> kIntArgument = {{"RDK_InitComm", IDMOD_PORT_USB_FIRST},
                                                          {"RDK_SetBaudRate", 115200},
                                                          {"RDK_OpenLog", 0},
                                                          {"RDK_SwitchAntenna", 1},
                                                          {"RDK_Read_Content", 1}};
  std::vector<uint8_t> buffer(IDMOD_BASE64_FACE_SIZE_U, 0);
  if (auto found = kIntArgument.find(name); found != kIntArgument.end()) {
    return lib.Export<IntFn>(name.c_str())(found->second);
  }
  if (name == "RDK_GetSAMID" || name == "RDK_GetSAMIDU" || name == "GetEquipmentName" ||
      name == "GetIssuesNum" || name == "GetIssuesNumU") {
    return lib.Export<BufferFn>(name.c_str())(buffer.data());
  }
  if (name == "RDK_Read_SDT") {
    using ReadSdtFn = int(__stdcall*)(const char*, unsigned char*, int*, unsigned char*, int*);
    const std::string path = Narrow(lib.File(L"sdt.bmp"));
    std::vector<uint8_t> fingerprint(IDMOD_FP_SIZE);
    int textSize = IDMOD_TEXT_RECORD_SIZE;
    int fingerprintSize = IDMOD_FP_SIZE;
    return lib.Export<ReadSdtFn>("RDK_Read_SDT")(path.c_str(), buffer.data(), &textSize,
                                                 fingerprint.data(), &fingerprintSize);
  }
  if (name == "DecodeWltData") {
    using DecodeFn = int(__stdcall*)(unsigned char*, unsigned char*);
    std::vector<uint8_t> compressed(compressedPhoto);
    compressed.resize(IDMOD_WLT_SIZE);
    return lib.Export<DecodeFn>("DecodeWltData")(compressed.data(), buffer.data());
  }
  if (name == "Idmod_FindReader") {
    int port = 0;
    return lib.Export<BufferFn>("Idmod_FindReader")(&port);
  }
  if (IsAccessor(name)) {
    // GetSexCode takes exactly 4; the others any size that holds the field.
    int size = name == "GetSexCode" ? 4 : static_cast<int>(buffer.size());
    return lib.Export<SizedFn>(name.c_str())(buffer.data(), &size);
  }
  using NoArgumentFn = int(__stdcall*)();
  return lib.Export<NoArgumentFn>(name.c_str())();
}

struct MissingCase {
  const char* label;
  FolderSetup setup;
  // Exports whose result the table gives for a missing reader module only (its parenthesis).
  std::set<std::string> reachTheModule;
};

std::vector<MissingCase> MissingCases() {
  FolderSetup none;
  none.usbLibrary.clear();
  none.serialLibrary.clear();
  none.photoLibrary.clear();
  FolderSetup noUsb;
  noUsb.usbLibrary.clear();
  FolderSetup noRequiredEntry;
  noRequiredEntry.usbLibrary = L"sdtapi-no-openport.dll";
  FolderSetup noPhoto;
  noPhoto.photoLibrary.clear();
  // Discovery binds afresh and finds the serial flavour's reader when only the USB one is unusable.
  return {{"no module files", none, {}},
          {"no sdtapi_U.dll", noUsb, {"Idmod_FindReader"}},
          {"sdtapi_U.dll without SDT_OpenPort", noRequiredEntry, {"Idmod_FindReader"}},
          // The baud-rate entry point was resolved before the photo decoder was looked for.
          {"no WltRS.dll", noPhoto, {"RDK_SetBaudRate"}}};
}

TEST(NoModuleResults, TheTableCoversEveryExportOfTheCatalogue) {
  const std::map<std::string, DocRow> rows = DocumentedRows();
  ASSERT_FALSE(rows.empty()) << "no table between the no-module-results markers";
  for (const std::string& name : CatalogueNames()) {
    EXPECT_TRUE(rows.count(name) != 0 || (IsAccessor(name) && rows.count("Get...") != 0))
        << name << " has no row";
  }
}

TEST(NoModuleResults, EveryExportGivesWhatTheTableSays) {
  const std::map<std::string, DocRow> rows = DocumentedRows();
  ASSERT_FALSE(rows.empty());
  std::vector<std::string> names = CatalogueNames();
  names.push_back("Idmod_FindReader");
  sim::CardFixture card;
  ASSERT_TRUE(sim::ParseCardFixture(ReadFileBytes(SampleCardPath(L"resident")), card));

  for (const MissingCase& c : MissingCases()) {
    LibraryFolder lib(c.setup);
    lib.PutCardFile(SampleCardPath(L"resident"));
    lib.Load();
    using SetOptionFn = int(__stdcall*)(const wchar_t*, const wchar_t*);
    ASSERT_EQ(1, lib.Export<SetOptionFn>("Idmod_SetOption")(L"Messages", L"0"));
    for (const std::string& name : names) {
      const DocRow& row = rows.count(name) ? rows.at(name) : rows.at("Get...");
      const int result = CallExport(lib, name, card.wlt);
      // Where the module answers, the call succeeds and the table's row does not apply.
      if (c.reachTheModule.count(name) != 0) continue;
      EXPECT_EQ(row.result, result) << c.label << ": " << name;
      if (!row.lastError.empty()) {
        EXPECT_EQ(row.lastError, LastErrorStatus(lib)) << c.label << ": " << name;
      }
    }
  }
}

}  // namespace
}  // namespace idmod::test
