// What lies beside the library on Windows: its own folder, the profile files, the environment,
// and GDI+ for the faces.
#include <windows.h>
// GDI+ needs the Windows and COM types declared first.
#include <gdiplus.h>

#include "platform/Platform.h"
#include "platform/win/FileHandle.h"
#include "platform/win/ModuleFolder.h"

namespace idmod {
namespace {

std::wstring Trimmed(const std::wstring& text) {
  const size_t first = text.find_first_not_of(L" \t");
  if (first == std::wstring::npos) return std::wstring();
  return text.substr(first, text.find_last_not_of(L" \t") - first + 1);
}

// GDI+ stays started from the first open to the next close; opening again while it runs starts
// it no second time, so each start has its shutdown.
ULONG_PTR g_gdiplusToken = 0;

}  // namespace

std::wstring GetLibraryFolder(void* library) {
  return GetModuleFolder(static_cast<HMODULE>(library));
}

std::vector<std::pair<std::wstring, std::wstring>> ReadProfileSection(const std::wstring& path,
                                                                      const std::wstring& section) {
  std::vector<std::pair<std::wstring, std::wstring>> entries;
  if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return entries;
  // The section as "name=value" entries, each ended by a zero, the list by a second zero.
  std::vector<wchar_t> text(32768, L'\0');
  const DWORD length = GetPrivateProfileSectionW(section.c_str(), text.data(),
                                                 static_cast<DWORD>(text.size()), path.c_str());
  for (DWORD at = 0; at < length && text[at] != L'\0';) {
    const std::wstring entry(text.data() + at);
    at += static_cast<DWORD>(entry.size()) + 1;
    const size_t equals = entry.find(L'=');
    if (equals == std::wstring::npos) continue;
    entries.emplace_back(Trimmed(entry.substr(0, equals)), Trimmed(entry.substr(equals + 1)));
  }
  return entries;
}

bool EnvironmentValue(const std::wstring& name, std::wstring& value) {
  if (name.empty()) return false;
  const DWORD length = GetEnvironmentVariableW(name.c_str(), nullptr, 0);
  if (length <= 1) return false;
  std::wstring setting(length, L'\0');
  const DWORD copied = GetEnvironmentVariableW(name.c_str(), setting.data(), length);
  if (copied == 0 || copied >= length) return false;
  setting.resize(copied);
  value = setting;
  return true;
}

const bool kShellVariableForms = false;

// Windows has no machine-wide options file: Idmod.ini lies beside Idmod.dll.
std::wstring SystemOptionsFile() { return std::wstring(); }

void RecordPortInProfile(const std::wstring& path, int port) {
  const DWORD access = GENERIC_READ | GENERIC_WRITE;
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  FileHandle file(CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    file.reset(CreateFileW(path.c_str(), access, share, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr));
  }
  if (!file) return;
  std::wstring value = std::to_wstring(port);
  WritePrivateProfileStringW(L"Connection", L"Port", value.c_str(), path.c_str());
}

void StartFaceImaging() {
  if (g_gdiplusToken != 0) return;
  Gdiplus::GdiplusStartupInput input;  // version 1, no debug callback, nothing suppressed
  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartup(&token, &input, nullptr);
  g_gdiplusToken = token;
}

void StopFaceImaging() {
  if (g_gdiplusToken != 0) {
    Gdiplus::GdiplusShutdown(g_gdiplusToken);
    g_gdiplusToken = 0;
  }
}

}  // namespace idmod
