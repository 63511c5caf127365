// The Windows side of the export suite's host: LoadLibrary, the ANSI code page, VirtualAlloc'd
// pages.
#include <windows.h>

#include <cstring>

#include "ExportsHost.h"
#include "ExportsPlatform.h"
#include "SimulatedReaderSettings.h"

namespace idmod::exports {
namespace platform {

namespace {

// Implements the test host's platform calls with Win32: loading a library and finding its exports,
// mapping and protecting pages, setting environment variables, removing folders, and turning wide
// text into 8-bit text. A library handle travels as a plain `void*` from OpenLibrary through
// FindSymbol to CloseLibrary, and mapped pages go from MapPages through ProtectPages to
// UnmapPages. Failures come back as null or empty results, or are dropped, rather than thrown from
// Win32 errors.
std::wstring Wide(const char* text) { return std::wstring(text, text + std::strlen(text)); }

}  // namespace

fs::path BuildBinFolder() {
  wchar_t path[MAX_PATH] = {};
  // A null module means the running program, so the folder returned is the one the test executable
  // lies in.
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return fs::path(path).parent_path();
}

int ProcessId() { return static_cast<int>(GetCurrentProcessId()); }

void PrepareProcess() {}

void* OpenLibrary(const fs::path& file) {
  return reinterpret_cast<void*>(LoadLibraryW(file.c_str()));
}

// GetLastError holds the calling thread's latest code, so call this right after the failed load or
// lookup, before another Win32 call replaces it.
std::string LibraryError() { return "error " + std::to_string(GetLastError()); }

void* FindSymbol(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void CloseLibrary(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

std::optional<std::string> GetVariable(const char* name) {
  // With no buffer the call returns the length including the terminator, and 0 when the variable
  // is not set. The second call returns the length without it: for "abc" the string starts at 4
  // characters and is resized to 3.
  const DWORD length = GetEnvironmentVariableA(name, nullptr, 0);
  if (length == 0) return std::nullopt;
  std::string value(length, '\0');
  value.resize(GetEnvironmentVariableA(name, value.data(), length));
  return value;
}

size_t PageSize() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwPageSize;
}

char* MapPages(size_t bytes) {
  return static_cast<char*>(VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
}

void ProtectPages(char* at, size_t bytes, int access) {
  // An access value other than kReadWrite and kReadOnly ends up as PAGE_NOACCESS.
  const DWORD protection = access == static_cast<int>(Access::kReadWrite) ? PAGE_READWRITE
                           : access == static_cast<int>(Access::kReadOnly) ? PAGE_READONLY
                                                                            : PAGE_NOACCESS;
  // VirtualProtect fails when it gets no place for the old protection, so the variable is needed
  // though its value is not used.
  DWORD old = 0;
  VirtualProtect(at, bytes, protection, &old);
}

// MEM_RELEASE demands a size of 0 and the very address VirtualAlloc returned; it frees the whole
// reservation, hence the ignored size.
void UnmapPages(char* at, size_t) { VirtualFree(at, 0, MEM_RELEASE); }

// The C++ library's own walk stops at paths past MAX_PATH, which a case makes on purpose.
void RemoveTree(const fs::path& folder) {
  const std::wstring path = folder.wstring();
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      // Following these two entries would recurse into the same folder or climb into its parent.
      if (name == L"." || name == L"..") continue;
      const std::wstring child = path + L"\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(child);
      } else {
        // DeleteFileW refuses a read-only file, so the attribute is cleared first.
        SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(child.c_str());
      }
    } while (FindNextFileW(search, &found));
    // The search handle keeps the folder open, so it is closed before the folder is removed.
    FindClose(search);
  }
  RemoveDirectoryW(path.c_str());
}

void SetUserTempFolder(const fs::path& folder) {
  SetEnvironmentVariableW(L"TMP", folder.c_str());
  SetEnvironmentVariableW(L"TEMP", folder.c_str());
}

bool WriteReaderSetting(const fs::path& folder, const char* section, const char* key,
                        const char* value) {
  // Named strings keep the `c_str()` pointers valid through the call. A null key or value is
  // passed on as null, not as an empty string.
  const std::wstring wideSection = Wide(section);
  const std::wstring wideKey = key ? Wide(key) : std::wstring();
  const std::wstring wideValue = value ? Wide(value) : std::wstring();
  return sim::WriteSimulatedReaderSetting(sim::SettingsFilePath(folder.wstring()),
                                          wideSection.c_str(), key ? wideKey.c_str() : nullptr,
                                          value ? wideValue.c_str() : nullptr);
}

}  // namespace platform

const char kLogLineEnd[] = "\r\n";

const bool kModuleTracesUnload = true;

std::string HostPath(const fs::path& path) {
  const std::wstring wide = path.wstring();
  // The first call only measures. Because the length is given explicitly, no terminator is
  // counted. An empty path makes the call return 0, which yields an empty string.
  const int n = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), static_cast<int>(wide.size()),
                                    nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) {
    WideCharToMultiByte(CP_ACP, 0, wide.c_str(), static_cast<int>(wide.size()), out.data(), n,
                        nullptr, nullptr);
  }
  return out;
}

// The `\\?\` prefix lifts the MAX_PATH limit but also turns off path normalization, so the path
// must be absolute and use backslashes.
fs::path LongPath(const fs::path& path) { return fs::path(L"\\\\?\\" + path.wstring()); }

std::string LibraryFile(const std::string& name) { return name + ".dll"; }

std::string LibraryOwnFile() { return "Idmod.dll"; }

std::string HostEightBit(const std::u16string& text, bool gbk) {
  // `wchar_t` is 16 bits on Windows, so copying unit by unit keeps the UTF-16 text intact,
  // surrogate pairs included.
  const std::wstring wide(text.begin(), text.end());
  const UINT codePage = gbk ? 936 : CP_THREAD_ACP;
  const int n =
      WideCharToMultiByte(codePage, 0, wide.c_str(), static_cast<int>(wide.size()), nullptr, 0,
                          nullptr, nullptr);
  std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) {
    WideCharToMultiByte(codePage, 0, wide.c_str(), static_cast<int>(wide.size()), out.data(), n,
                        nullptr, nullptr);
  }
  return out;
}

// A process's ANSI code page is the system's; the host takes it as it is.
HostCharacterSet::HostCharacterSet() = default;

HostCharacterSet::~HostCharacterSet() = default;

// A null value removes the variable.
void SetVariable(const char* name, const char* value) { SetEnvironmentVariableA(name, value); }

}  // namespace idmod::exports
