#include "core/text/Utf8.h"

#include <iterator>

#include "utf8.h"

namespace idmod {
namespace {

constexpr uint32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(uint32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(uint32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The UTF-16 text with each unpaired surrogate replaced, so that the converter sees only pairs.
template <typename Unit>
std::u16string Paired(const Unit* text, size_t length) {
  std::u16string out(length, u'\0');
  for (size_t i = 0; i < length; ++i) {
    const auto unit = static_cast<char16_t>(text[i]);
    out[i] = unit;
    if (IsHighSurrogate(unit) && i + 1 < length &&
        IsLowSurrogate(static_cast<char16_t>(text[i + 1]))) {
      out[i + 1] = static_cast<char16_t>(text[i + 1]);
      ++i;
    } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
      out[i] = static_cast<char16_t>(kReplacement);
    }
  }
  return out;
}

std::string ValidUtf8(std::string_view text) {
  std::string valid;
  valid.reserve(text.size());
  utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(valid), kReplacement);
  return valid;
}

}  // namespace

std::string Utf16ToUtf8(std::u16string_view text) {
  const std::u16string paired = Paired(text.data(), text.size());
  std::string out;
  out.reserve(text.size());
  utf8::unchecked::utf16to8(paired.begin(), paired.end(), std::back_inserter(out));
  return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
  const std::string valid = ValidUtf8(text);
  std::u16string out;
  out.reserve(valid.size());
  utf8::unchecked::utf8to16(valid.begin(), valid.end(), std::back_inserter(out));
  return out;
}

bool Utf8ToUtf16Exact(std::string_view text, std::u16string& out) {
  if (!utf8::is_valid(text.begin(), text.end())) return false;
  std::u16string converted;
  utf8::unchecked::utf8to16(text.begin(), text.end(), std::back_inserter(converted));
  out = std::move(converted);
  return true;
}

std::string WideToUtf8(std::wstring_view text) {
  if constexpr (sizeof(wchar_t) == sizeof(char16_t)) {
    const std::u16string paired = Paired(text.data(), text.size());
    return Utf16ToUtf8(paired);
  } else {
    std::u32string codes;
    codes.reserve(text.size());
    for (const wchar_t c : text) {
      const auto code = static_cast<uint32_t>(c);
      codes += code > 0x10FFFF || IsHighSurrogate(code) || IsLowSurrogate(code)
                   ? static_cast<char32_t>(kReplacement)
                   : static_cast<char32_t>(code);
    }
    std::string out;
    out.reserve(text.size());
    utf8::unchecked::utf32to8(codes.begin(), codes.end(), std::back_inserter(out));
    return out;
  }
}

std::wstring Utf8ToWide(std::string_view text) {
  std::wstring out;
  if constexpr (sizeof(wchar_t) == sizeof(char16_t)) {
    const std::u16string utf16 = Utf8ToUtf16(text);
    out.assign(utf16.begin(), utf16.end());
  } else {
    const std::string valid = ValidUtf8(text);
    out.reserve(valid.size());
    utf8::unchecked::utf8to32(valid.begin(), valid.end(), std::back_inserter(out));
  }
  return out;
}

}  // namespace idmod
