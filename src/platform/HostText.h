// Conversions between the card record's UTF-16 text and the 8-bit text that hosts exchange: the
// calling thread's ANSI code page on Windows (GBK on a Simplified Chinese system), the locale's
// character set on Linux (or GBK when the Charset option says so).
#pragma once

#include <string>

namespace idmod {

// Characters the character set cannot represent become its default character.
std::string ToAnsi(const std::u16string& text);
std::u16string FromAnsi(const char* text, size_t length);

// One text's 8-bit form kept between calls, for a caller that hands out the same text many times
// (a host asking for a field again and again between two reads).
struct KeptAnsiText {
  std::u16string source;
  std::string bytes;
  // The character set `bytes` is in, as the platform tells character sets apart.
  std::string charset;
};
// ToAnsi's bytes of `text`, made in `kept` without a new string: converted again only when the
// text or the 8-bit character set differs from the last call with the same `kept`.
const std::string& ToAnsiKept(const std::u16string& text, KeptAnsiText& kept);
inline std::u16string FromAnsi(const std::string& text) {
  return FromAnsi(text.data(), text.size());
}
// The reader module's own 8-bit text (the appended address): GBK, as the module delivers it, read
// through the ANSI code page on Windows, and decoded as GBK whatever the locale on Linux.
std::u16string FromModuleText(const char* text, size_t length);

// The Charset option: "GBK" makes the 8-bit text GBK whatever the host's code page or locale says,
// the empty value returns to them. False (and nothing changed) for any other name.
bool SetEightBitCharset(const std::wstring& name);

// UTF-16 text as the library's wide text (UTF-16 on Windows, UTF-32 on Linux) and back.
std::wstring AsWide(const std::u16string& text);
std::u16string AsUtf16(const std::wstring& text);

// A path the host gave as 8-bit text, as the library keeps paths: converted from the ANSI code page
// on Windows; on Linux the file name's own bytes, whatever the locale.
std::wstring PathFromHostText(const char* text, size_t length);

// The separator of the folders in a path: a backslash on Windows, a slash elsewhere.
#if defined(_WIN32)
constexpr wchar_t kPathSeparator = L'\\';
#else
constexpr wchar_t kPathSeparator = L'/';
#endif

inline std::wstring JoinPath(const std::wstring& folder, const std::wstring& name) {
  return folder + kPathSeparator + name;
}

}  // namespace idmod
