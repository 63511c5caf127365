// Text conversions of the fixture maker: descriptions are UTF-8, the text record holds UTF-16
// and the appended-address message is 8-bit GBK text, as the reader module delivers it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace idmod::cardfixture {

// False on malformed UTF-8 (bad sequences, overlong forms, surrogates, values past U+10FFFF).
bool Utf8ToUtf16(std::string_view utf8, std::u16string& out);

// False when the text is not valid UTF-8 or holds a character that GBK cannot represent.
bool Utf8ToGbk(std::string_view utf8, std::vector<uint8_t>& out);

}  // namespace idmod::cardfixture
