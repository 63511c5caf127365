// Conversions between the card record's UTF-16 text and the 8-bit text of the
// calling thread's ANSI code page (GBK on a Simplified Chinese system).
#pragma once

#include <string>

namespace idmod {

// Characters the code page cannot represent become its default character.
std::string ToAnsi(const std::u16string& text);
std::u16string FromAnsi(const char* text, size_t length);
inline std::u16string FromAnsi(const std::string& text) {
  return FromAnsi(text.data(), text.size());
}
std::wstring AsWide(const std::u16string& text);

}  // namespace idmod
