/*
 * Converts between UTF-16 text and bytes in the calling thread's ANSI code page, so the same text
 * can give different bytes on threads with different locales. Empty input, or a conversion Windows
 * refuses, gives an empty string.
 */
#include "reader/AnsiText.h"

#include <windows.h>

namespace idmod {

std::string ToAnsi(const std::u16string& text) {
  if (text.empty()) return std::string();
  const wchar_t* wide = reinterpret_cast<const wchar_t*>(text.data());
  // The first call only measures. With an explicit length no terminator is counted, so `n` is
  // exactly the string's size.
  int n = WideCharToMultiByte(CP_THREAD_ACP, 0, wide, static_cast<int>(text.size()), nullptr, 0,
                              nullptr, nullptr);
  std::string out(n > 0 ? n : 0, '\0');
  if (n > 0) {
    WideCharToMultiByte(CP_THREAD_ACP, 0, wide, static_cast<int>(text.size()), out.data(), n,
                        nullptr, nullptr);
  }
  return out;
}

std::u16string FromAnsi(const char* text, size_t length) {
  if (text == nullptr || length == 0) return std::u16string();
  int n = MultiByteToWideChar(CP_THREAD_ACP, 0, text, static_cast<int>(length), nullptr, 0);
  std::u16string out(n > 0 ? n : 0, u'\0');
  if (n > 0) {
    MultiByteToWideChar(CP_THREAD_ACP, 0, text, static_cast<int>(length),
                        reinterpret_cast<wchar_t*>(out.data()), n);
  }
  return out;
}

std::wstring AsWide(const std::u16string& text) {
  // Code units are copied as they are, which relies on wchar_t being 16 bits on Windows.
  return std::wstring(reinterpret_cast<const wchar_t*>(text.data()), text.size());
}

}  // namespace idmod
