// A console host that loads Idmod.dll from a folder, opens the reader's port,
// authenticates a card and prints every step with its result.
//   read-card [--lib <folder>] [--port <n>]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ResultCodes.h"

namespace {

using IntFn = int(__stdcall*)();
using IntArgFn = int(__stdcall*)(int);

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

}  // namespace

int main(int argc, char** argv) {
  SetConsoleOutputCP(CP_UTF8);
  std::wstring folder = OwnFolder();
  int port = 1001;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--lib") && i + 1 < argc) {
      folder = Widen(argv[++i]);
    } else if (!std::strcmp(argv[i], "--port") && i + 1 < argc) {
      port = std::atoi(argv[++i]);
    } else {
      Print("usage: read-card [--lib <folder with Idmod.dll>] [--port <n>]\n");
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
  if (!initComm || !closeComm || !getStatus || !findCard || !selectCard || !authenticate) {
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
  }
  int closed = closeComm();
  Step("RDK_CloseComm", closed, readcard::CloseCommText(closed));
  FreeLibrary(idmod);
  return exitCode;
}
