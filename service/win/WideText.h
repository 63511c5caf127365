// UTF-16 of the Windows API to and from the service's UTF-8.
#pragma once

#include <windows.h>

#include <string>

namespace idmod_service {

// The first conversion call has no buffer and returns the size, the second fills the string.
// Passing the length keeps embedded nulls and adds no terminator. Empty text returns early because
// the API treats a length of 0 as an error; a failed sizing call gives an empty string.
inline std::string Narrow(const std::wstring& text) {
  if (text.empty()) return std::string();
  int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                              nullptr, nullptr);
  std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) {
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr,
                        nullptr);
  }
  return out;
}

inline std::wstring Widen(const std::string& text) {
  if (text.empty()) return std::wstring();
  int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(n > 0 ? static_cast<size_t>(n) : 0, L'\0');
  if (n > 0) {
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n);
  }
  return out;
}

// The folder of this program, without a trailing backslash.
inline std::wstring ProgramFolder() {
  // Room for paths well beyond MAX_PATH. If the call fails, n is 0, no backslash is found and the
  // result is ".".
  std::wstring path(32768, L'\0');
  DWORD n = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
  path.resize(n);
  size_t cut = path.find_last_of(L'\\');
  return cut == std::wstring::npos ? std::wstring(L".") : path.substr(0, cut);
}

}  // namespace idmod_service
