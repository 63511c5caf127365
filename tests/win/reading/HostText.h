// Text as a host receives it: 8-bit text in the GBK code page and UTF-16,
// each with its terminator, built here independently of the library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace idmod::test {

using Bytes = std::vector<uint8_t>;

// GBK bytes of the text, without a terminator.
std::string ToGbk(const std::wstring& text);
// The bytes an 8-bit accessor delivers: GBK text and one zero byte.
Bytes AnsiDelivery(const std::wstring& text);
// The bytes a "U" accessor delivers: UTF-16LE text and one zero character.
Bytes WideDelivery(const std::wstring& text);
std::u16string ToU16(const std::wstring& text);

}  // namespace idmod::test
