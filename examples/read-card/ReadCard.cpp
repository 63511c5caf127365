// A console host that loads Idmod.dll from a folder, opens the reader's port,
// authenticates and reads a card, and prints every step with its result,
// every field of the card's kind and the files the read left behind.
//   read-card [--lib <folder>] [--port <n>] [--mode <read mode>]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ResultCodes.h"

namespace {

using IntFn = int(__stdcall*)();
using IntArgFn = int(__stdcall*)(int);
using WideFieldFn = int(__stdcall*)(wchar_t*, int*);
using IntPtrFn = int(__stdcall*)(int*);
using SexCodeFn = int(__stdcall*)(int*, int*);

void Print(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

std::wstring Widen(const char* text) {
  int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  std::wstring out(n > 0 ? n - 1 : 0, L'\0');
  if (n > 1) MultiByteToWideChar(CP_ACP, 0, text, -1, out.data(), n);
  return out;
}

std::wstring OwnFolder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path);
  return folder.substr(0, folder.find_last_of(L'\\'));
}

void Step(const char* what, int code, const std::string& meaning) {
  char line[512];
  std::snprintf(line, sizeof line, "%-28s %5d  %s\n", what, code, meaning.c_str());
  Print(line);
}

std::string Utf8(const std::wstring& text) {
  int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n - 1 : 0, '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), n, nullptr, nullptr);
  return out;
}

struct Field {
  const char* label;
  const char* exportName;
};

// The fields each card kind carries, in the order the card shows them.
const Field kResidentFields[] = {
    {"Name", "GetPeopleNameU"},        {"Sex", "GetPeopleSexU"},
    {"Nation", "GetPeopleNationU"},    {"Nation code", "GetNationCodeU"},
    {"Birth date", "GetPeopleBirthdayU"}, {"Address", "GetPeopleAddressU"},
    {"Identity number", "GetPeopleIDCodeU"}, {"Issuing authority", "GetDepartmentU"},
    {"Valid from", "GetStartDateU"},   {"Valid to", "GetEndDateU"},
    {"Appended address", "GetNewAppMsgU"}};
const Field kForeignOldFields[] = {
    {"English name", "GetPeopleNameU"}, {"Chinese name", "GetPeopleChineseNameU"},
    {"Sex", "GetPeopleSexU"},           {"Nationality", "GetPeopleNationU"},
    {"Nationality code", "GetNationCodeU"}, {"Birth date", "GetPeopleBirthdayU"},
    {"Card number", "GetPeopleIDCodeU"}, {"Authority code", "GetDepartmentU"},
    {"Valid from", "GetStartDateU"},    {"Valid to", "GetEndDateU"},
    {"Card version", "GetPeopleCertVersionU"}};
const Field kPermitFields[] = {
    {"Name", "GetPeopleNameU"},         {"Sex", "GetPeopleSexU"},
    {"Birth date", "GetPeopleBirthdayU"}, {"Address", "GetPeopleAddressU"},
    {"Identity number", "GetPeopleIDCodeU"}, {"Issuing authority", "GetDepartmentU"},
    {"Valid from", "GetStartDateU"},    {"Valid to", "GetEndDateU"},
    {"Pass number", "GetPassCheckIDU"}};
const Field kForeignNewFields[] = {
    {"English name", "GetPeopleNameU"}, {"English name, continued", "GetStandbyENameU"},
    {"Chinese name", "GetPeopleChineseNameU"}, {"Sex", "GetPeopleSexU"},
    {"Nationality", "GetPeopleNationU"}, {"Nationality code", "GetNationCodeU"},
    {"Birth date", "GetPeopleBirthdayU"}, {"Card number", "GetPeopleIDCodeU"},
    {"Valid from", "GetStartDateU"},    {"Valid to", "GetEndDateU"},
    {"Old card number", "GetOldIDCardNumberU"}};

std::wstring FieldText(HMODULE idmod, const char* exportName, bool& ok) {
  auto fn = reinterpret_cast<WideFieldFn>(reinterpret_cast<void*>(GetProcAddress(idmod, exportName)));
  wchar_t buffer[512] = {};
  int size = sizeof buffer;
  ok = fn && fn(buffer, &size) == 1;
  return ok ? std::wstring(buffer) : std::wstring();
}

void PrintFields(HMODULE idmod) {
  bool ok = false;
  std::wstring kind = FieldText(idmod, "GetCertTypeU", ok);
  const Field* fields = kResidentFields;
  size_t count = std::size(kResidentFields);
  const char* title = "Resident identity card";
  if (kind == L"I") {
    fields = kForeignOldFields, count = std::size(kForeignOldFields);
    title = "Foreign permanent-resident card (old generation)";
  } else if (kind == L"J") {
    fields = kPermitFields, count = std::size(kPermitFields);
    title = "Residence permit for Hong Kong, Macao and Taiwan residents";
  } else if (kind == L"Y") {
    fields = kForeignNewFields, count = std::size(kForeignNewFields);
    title = "Foreign permanent-resident card (new generation)";
  }
  Print(std::string("\n") + title + "\n");
  for (size_t i = 0; i < count; ++i) {
    std::wstring value = FieldText(idmod, fields[i].exportName, ok);
    char line[1024];
    std::snprintf(line, sizeof line, "  %-24s %s\n", fields[i].label,
                  ok ? ("\"" + Utf8(value) + "\"").c_str() : "(not delivered)");
    Print(line);
  }
  auto sexCode = reinterpret_cast<SexCodeFn>(reinterpret_cast<void*>(GetProcAddress(idmod, "GetSexCode")));
  auto issues = reinterpret_cast<IntPtrFn>(reinterpret_cast<void*>(GetProcAddress(idmod, "GetIssuesNum")));
  int value = 0, size = 4;
  if (sexCode && sexCode(&value, &size) == 1) {
    Print("  Sex code                 " + std::to_string(value) + "\n");
  }
  if ((kind == L"J" || kind == L"Y") && issues && issues(&value) == 1) {
    Print("  Issue count              " + std::to_string(value) + "\n");
  }
  auto blockSize = [&](const char* exportName) -> int {
    auto fn = reinterpret_cast<WideFieldFn>(reinterpret_cast<void*>(GetProcAddress(idmod, exportName)));
    static unsigned char block[65536];
    int n = sizeof block;
    return fn && fn(reinterpret_cast<wchar_t*>(block), &n) == 1 ? n : -1;
  };
  Print("  Photo bitmap             " + std::to_string(blockSize("GetBMPData")) + " bytes\n");
  Print("  Photo JPEG               " + std::to_string(blockSize("GetJpgData")) + " bytes\n");
  Print("  Fingerprint block        " + std::to_string(blockSize("GetFPDate")) + " bytes\n");
}

void PrintFiles(const std::wstring& folder) {
  static const wchar_t* const kFiles[] = {
      L"wz.txt", L"xp.wlt", L"fp.dat", L"zp.bmp", L"front.bmp", L"back.bmp",
      L"ForeignerFront.bmp", L"Foreignerback.bmp", L"NewForeignerFront.bmp",
      L"NewForeignerback.bmp", L"front.jpg", L"back.jpg"};
  Print("\nFiles in the library's folder\n");
  for (const wchar_t* name : kFiles) {
    std::wstring path = folder + L"\\" + name;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
      Print("  " + Utf8(path) + "  (" + std::to_string(data.nFileSizeLow) + " bytes)\n");
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  SetConsoleOutputCP(CP_UTF8);
  std::wstring folder = OwnFolder();
  int port = 1001;
  int mode = 1;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--lib") && i + 1 < argc) {
      folder = Widen(argv[++i]);
    } else if (!std::strcmp(argv[i], "--port") && i + 1 < argc) {
      port = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--mode") && i + 1 < argc) {
      mode = std::atoi(argv[++i]);
    } else {
      Print("usage: read-card [--lib <folder with Idmod.dll>] [--port <n>] [--mode <1-4>]\n");
      return 2;
    }
  }

  std::wstring dll = folder + L"\\Idmod.dll";
  HMODULE idmod = LoadLibraryW(dll.c_str());
  if (!idmod) {
    Print("Idmod.dll could not be loaded from the given folder\n");
    return 1;
  }
  auto get = [&](const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(idmod, name));
  };
  auto initComm = reinterpret_cast<IntArgFn>(get("RDK_InitComm"));
  auto closeComm = reinterpret_cast<IntFn>(get("RDK_CloseComm"));
  auto getStatus = reinterpret_cast<IntFn>(get("RDK_GetStatus"));
  auto findCard = reinterpret_cast<IntFn>(get("RDK_FindCard"));
  auto selectCard = reinterpret_cast<IntFn>(get("RDK_SelectCard"));
  auto authenticate = reinterpret_cast<IntFn>(get("RDK_Authenticate"));
  auto readContent = reinterpret_cast<IntArgFn>(get("RDK_Read_Content"));
  if (!initComm || !closeComm || !getStatus || !findCard || !selectCard || !authenticate ||
      !readContent) {
    Print("Idmod.dll lacks one of the session exports\n");
    FreeLibrary(idmod);
    return 1;
  }

  char heading[64];
  std::snprintf(heading, sizeof heading, "Idmod demo: port %d\n", port);
  Print(heading);
  int opened = initComm(port);
  Step("RDK_InitComm", opened, readcard::InitCommText(opened));
  int exitCode = opened == 1 ? 0 : 1;
  if (opened == 1) {
    int status = getStatus();
    Step("RDK_GetStatus", status, readcard::StatusText(status));
    int found = findCard();
    Step("RDK_FindCard", found, readcard::FindSelectText(found));
    int selected = selectCard();
    Step("RDK_SelectCard", selected, readcard::FindSelectText(selected));
    int auth = authenticate();
    Step("RDK_Authenticate", auth, readcard::AuthenticateText(auth));
    if (auth != 1) exitCode = 1;
    int read = readContent(mode);
    char what[64];
    std::snprintf(what, sizeof what, "RDK_Read_Content(%d)", mode);
    Step(what, read, readcard::ReadContentText(read));
    if (read != 1) exitCode = 1;
  }
  int closed = closeComm();
  Step("RDK_CloseComm", closed, readcard::CloseCommText(closed));
  if (exitCode == 0) {
    PrintFields(idmod);
    PrintFiles(folder);
  }
  FreeLibrary(idmod);
  return exitCode;
}
