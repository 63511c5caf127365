// The faces' UTF-16 texts as the wide strings the Windows text calls take.
#pragma once

#include <windows.h>

#include <string>

namespace idmod {

inline LPCWSTR WideText(const std::u16string& text) {
  static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows text is UTF-16");
  return reinterpret_cast<LPCWSTR>(text.c_str());
}

}  // namespace idmod
