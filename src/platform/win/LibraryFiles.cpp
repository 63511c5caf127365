#include "core/shell/LibraryFiles.h"

#include <windows.h>
// GDI+ needs the Windows and COM types declared first.
#include <gdiplus.h>

#include "core/shell/HostText.h"
#include "core/text/ProfileText.h"
#include "core/text/Utf8.h"
#include "platform/win/FileHandle.h"
#include "platform/win/ModuleFolder.h"
#include "platform/win/WinModuleLibrary.h"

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

std::unique_ptr<ModuleLibrary> MakeReaderModules(const std::wstring& folder,
                                                 const bool* showMessages) {
  return std::make_unique<WinModuleLibrary>(folder, showMessages);
}

std::vector<std::pair<std::wstring, std::wstring>> ReadProfileSection(const std::wstring& path,
                                                                      const std::wstring& section) {
  std::vector<std::pair<std::wstring, std::wstring>> entries;
  FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return entries;
  std::string bytes;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) {
    bytes.append(buffer, got);
  }
  // Without a byte-order mark the profile functions read the file in the ANSI code page.
  std::string text;
  if (!ProfileTextFromMarkedBytes(bytes, text) && !bytes.empty()) {
    const int length =
        MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring wide(length > 0 ? static_cast<size_t>(length) : 0, L'\0');
    if (length > 0) {
      MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(),
                          length);
    }
    text = WideToUtf8(wide);
  }
  for (const auto& [name, value] : ProfileSection(text, WideToUtf8(section))) {
    entries.emplace_back(Trimmed(Utf8ToWide(name)), Trimmed(Utf8ToWide(value)));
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
  HANDLE file = CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    file = CreateFileW(path.c_str(), access, share, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
  }
  if (file == INVALID_HANDLE_VALUE) return;
  std::wstring value = std::to_wstring(port);
  WritePrivateProfileStringW(L"Connection", L"Port", value.c_str(), path.c_str());
  CloseHandle(file);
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
