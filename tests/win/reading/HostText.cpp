/*
 * Turns wide test text into the byte forms a host is expected to get; AnsiDelivery builds on ToGbk
 * and adds the terminator that ToGbk leaves out.
 */
#include "HostText.h"

#include <windows.h>

namespace idmod::test {

std::string ToGbk(const std::wstring& text) {
  // WideCharToMultiByte fails on a length of zero, so empty text returns early.
  if (text.empty()) return std::string();
  const int n =
      WideCharToMultiByte(936, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(n, '\0');
  WideCharToMultiByte(936, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

Bytes AnsiDelivery(const std::wstring& text) {
  std::string gbk = ToGbk(text);
  Bytes out(gbk.begin(), gbk.end());
  out.push_back(0);
  return out;
}

Bytes WideDelivery(const std::wstring& text) {
  Bytes out;
  for (wchar_t c : text) {
    out.push_back(uint8_t(c & 0xFF));
    // The low byte goes first: L'A' becomes 41 00.
    out.push_back(uint8_t(c >> 8));
  }
  out.push_back(0);
  out.push_back(0);
  return out;
}

std::u16string ToU16(const std::wstring& text) { return std::u16string(text.begin(), text.end()); }

}  // namespace idmod::test
