// The benchmark's platform under Windows: Idmod.dll loaded with LoadLibraryW, the performance
// counter, files through the wide-character calls, the commit charge, TLS slots over the
// reloads and GDI objects over the endurance run with the handle table nearly full.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchFloor.h"
#include "BenchHost.h"
#include "BenchSettings.h"
#include "GdiHandleFill.h"
#include "InstalledLibrary.h"
#include "ProcessCounters.h"
#include "Progress.h"
#include "ReadFloor.h"
#include "SimulatedReaderSettings.h"

namespace idmod::bench {
namespace {

std::wstring Wide(const std::string& text) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  std::wstring out(n > 1 ? n - 1 : 0, L'\0');
  if (n > 1) MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, out.data(), n);
  return out;
}

std::string Narrow(const std::wstring& text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(n > 1 ? n - 1 : 0, '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), n, nullptr, nullptr);
  return out;
}

long FreeTls() { return static_cast<long>(test::FreeTlsSlots()); }
long FreeGdi() { return static_cast<long>(test::FreeGdiHandles()); }

class GdiTableHold : public EnduranceHold {
 public:
  explicit GdiTableHold(int spare)
      : spare_(spare), fill_(static_cast<size_t>(spare)) {}
  std::string Description() const override {
    char text[128];
    std::snprintf(text, sizeof text, "GDI handle table filled to %d spare (%zu held)", spare_,
                  fill_.Held());
    return text;
  }
  size_t Held() const override { return fill_.Held(); }

 private:
  int spare_;
  test::GdiHandleFill fill_;
};

}  // namespace

const HostTraits& Host() {
  static const HostTraits traits = {
      "idmod_bench",
      '\\',
      {"Idmod.dll", "sdtapi_U.dll", "sdtapi_D.dll", "WltRS.dll"},
      "sdtapi_U.dll",
      "LoadLibraryW",
      "FreeLibrary",
      "free",
      "private bytes",
      "private bytes growth",
      "private bytes trend",
      "private",
      {"TLS slots lost", "free before", "tls", true, FreeTls},
      {"GDI objects leaked", "free before", "free", true, FreeGdi},
      true,
      false,
  };
  return traits;
}

void* LoadLibraryAt(const std::string& path) { return LoadLibraryW(Wide(path).c_str()); }

void* FindExport(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void FreeLoadedLibrary(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

std::string LoadProblem() { return std::string(); }

double NowMilliseconds() {
  static const double frequency = [] {
    LARGE_INTEGER counts;
    QueryPerformanceFrequency(&counts);
    return static_cast<double>(counts.QuadPart);
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return 1000.0 * static_cast<double>(now.QuadPart) / frequency;
}

std::string ExecutableFolder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  const std::wstring folder(path);
  return Narrow(folder.substr(0, folder.find_last_of(L'\\')));
}

std::string FullPath(const std::string& path) {
  wchar_t full[MAX_PATH] = {};
  GetFullPathNameW(Wide(path).c_str(), MAX_PATH, full, nullptr);
  return Narrow(full);
}

bool PathExists(const std::string& path) {
  return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool FolderIsEmpty(const std::string& path) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((Wide(path) + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return true;
  bool empty = true;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") empty = false;
  } while (empty && FindNextFileW(search, &found));
  FindClose(search);
  return empty;
}

void RemoveTree(const std::string& path) {
  const std::wstring wide = Wide(path);
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((wide + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring child = wide + L"\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(Narrow(child));
      } else {
        SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(child.c_str());
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  RemoveDirectoryW(wide.c_str());
}

void MakeFolders(const std::string& path) {
  const std::wstring wide = Wide(path);
  for (size_t at = wide.find(L'\\', 3); at != std::wstring::npos; at = wide.find(L'\\', at + 1)) {
    CreateDirectoryW(wide.substr(0, at).c_str(), nullptr);
  }
  CreateDirectoryW(wide.c_str(), nullptr);
}

bool CopyOneFile(const std::string& from, const std::string& to) {
  return CopyFileW(Wide(from).c_str(), Wide(to).c_str(), FALSE) != 0;
}

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  bytes.resize(GetFileSize(file, nullptr));
  DWORD got = 0;
  if (!bytes.empty()) ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
  bytes.resize(got);
  CloseHandle(file);
  return bytes;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok =
      WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  return ok && written == bytes.size();
}

void PutCardOnReader(const std::string& folder, const char* sample) {
  const std::wstring settings = sim::SettingsFilePath(Wide(folder));
  const std::wstring card = L"cards\\" + Wide(sample) + L".card";
  sim::WriteSimulatedReaderSetting(settings, sim::kCardSection, sim::kCardFileKey, card.c_str());
  sim::WriteSimulatedReaderSetting(settings, sim::kCardSection, sim::kCardPresentKey, L"1");
}

int64_t MemoryInUse() { return test::PrivateBytes(); }

std::unique_ptr<EnduranceHold> HoldForEndurance(const BenchSettings& settings) {
  Progress("endurance: filling the GDI handle table");
  return std::make_unique<GdiTableHold>(settings.spareGdiHandles);
}

bool RunSelf(const std::vector<std::string>&, std::string&) { return false; }

std::unique_ptr<BenchFloor> MakeFloor(const InstalledLibrary& library) {
  return std::make_unique<ReadFloor>(static_cast<HMODULE>(library.Handle()),
                                     Wide(library.Folder()));
}

}  // namespace idmod::bench

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) arguments.push_back(idmod::bench::Narrow(argv[i]));
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  return idmod::bench::RunBench(argc, pointers.data());
}
