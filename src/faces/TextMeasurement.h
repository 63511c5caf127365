// Text extents in points in the font selected into a context, and the address wrapping on it.
#pragma once

#include <windows.h>

#include <string>

namespace idmod {

// Pixel extent times 72 over the context's dots per inch, truncated.
SIZE MeasureTextPoints(HDC dc, const std::u16string& text);

std::u16string WrapTextLine(HDC dc, const std::u16string& text, int index);

inline LPCWSTR WideText(const std::u16string& text) {
  static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows text is UTF-16");
  return reinterpret_cast<LPCWSTR>(text.c_str());
}

}  // namespace idmod
