// UTF-8, the text of settings files, JSON, logs and Linux paths, to and from the UTF-16 of the card
// and of the library's wide text. Every conversion is total: an unpaired surrogate or a malformed
// UTF-8 sequence becomes U+FFFD, so nothing a card or a file holds can make a conversion fail.
#pragma once

#include <string>
#include <string_view>

namespace idmod {

std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);

// For makers of data that must be exact (card fixtures): false, and `out` unchanged, when the text
// is not valid UTF-8 (bad or overlong sequences, surrogates, values past U+10FFFF).
bool Utf8ToUtf16Exact(std::string_view text, std::u16string& out);

// wchar_t text: UTF-16 on Windows, UTF-32 elsewhere.
std::string WideToUtf8(std::wstring_view text);
std::wstring Utf8ToWide(std::string_view text);

}  // namespace idmod
