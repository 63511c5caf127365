#include "platform/HostText.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <cwctype>
#include <type_traits>

#include "platform/UniqueHandle.h"
#include "platform/posix/PosixPaths.h"

namespace idmod {
namespace {

// The byte order of char16_t in memory on the targets we build for (x86_64, ARM64).
constexpr char kUtf16[] = "UTF-16LE";
constexpr char16_t kReplacement = u'\uFFFD';

// Empty: the locale's character set; else the one the Charset option forced.
std::string g_forcedCharset;

template <class Char>
bool IsAscii(const Char* text, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    if (static_cast<std::make_unsigned_t<Char>>(text[i]) >= 0x80) return false;
  }
  return true;
}

struct IconvTraits {
  using Handle = iconv_t;
  static inline const Handle kInvalid = reinterpret_cast<iconv_t>(-1);
  static void Close(Handle descriptor) { iconv_close(descriptor); }
};

// One conversion descriptor per direction, opened again when the character set changes (the host
// may call setlocale between calls).
class Converter {
 public:
  explicit Converter(bool toUtf16) : toUtf16_(toUtf16) {}

  iconv_t For(const std::string& charset) {
    if (descriptor_ && charset == charset_) {
      iconv(descriptor_.get(), nullptr, nullptr, nullptr, nullptr);
      return descriptor_.get();
    }
    descriptor_.reset();
    descriptor_.reset(toUtf16_ ? iconv_open(kUtf16, charset.c_str())
                               : iconv_open(charset.c_str(), kUtf16));
    charset_ = charset;
    return descriptor_.get();
  }

 private:
  bool toUtf16_;
  UniqueHandle<IconvTraits> descriptor_;
  std::string charset_;
};

// The locale's character set, or the one the Charset option forced.
const char* EightBitCharsetName() {
  if (!g_forcedCharset.empty()) return g_forcedCharset.c_str();
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && *codeset != '\0' ? codeset : "ANSI_X3.4-1968";
}

std::string EightBitCharset() { return EightBitCharsetName(); }

// Runs `descriptor` over all of `input`, appending to `out`; an input unit the conversion refuses
// becomes `replacement` and is skipped (`unit` bytes), as Windows puts its default character.
void ConvertInto(iconv_t descriptor, const char* input, size_t length, size_t unit,
                 const std::string& replacement, std::string& out) {
  if (descriptor == reinterpret_cast<iconv_t>(-1)) return;
  char* in = const_cast<char*>(input);
  size_t left = length;
  char buffer[1024];
  while (left > 0) {
    char* to = buffer;
    size_t room = sizeof buffer;
    const size_t result = iconv(descriptor, &in, &left, &to, &room);
    out.append(buffer, static_cast<size_t>(to - buffer));
    if (result != static_cast<size_t>(-1)) continue;
    if (errno == E2BIG) continue;
    // EILSEQ, or EINVAL for a sequence cut short at the end: one unit is replaced.
    out += replacement;
    const size_t skip = left < unit ? left : unit;
    in += skip;
    left -= skip;
    iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
  }
  char* to = buffer;
  size_t room = sizeof buffer;
  iconv(descriptor, nullptr, nullptr, &to, &room);
  out.append(buffer, static_cast<size_t>(to - buffer));
}

std::string Convert(iconv_t descriptor, const char* input, size_t length, size_t unit,
                    const std::string& replacement) {
  std::string out;
  ConvertInto(descriptor, input, length, unit, replacement, out);
  return out;
}

void ToCharsetInto(const std::u16string& text, const std::string& charset, std::string& out) {
  static Converter converter(false);
  static const std::string replacement = "?";
  ConvertInto(converter.For(charset), reinterpret_cast<const char*>(text.data()),
              text.size() * sizeof(char16_t), sizeof(char16_t), replacement, out);
}

std::string ToCharset(const std::u16string& text, const std::string& charset) {
  std::string out;
  ToCharsetInto(text, charset, out);
  return out;
}

std::u16string FromCharset(const char* text, size_t length, const std::string& charset) {
  static Converter converter(true);
  const char16_t replacement = kReplacement;
  const std::string bytes = Convert(converter.For(charset), text, length, 1,
                                    std::string(reinterpret_cast<const char*>(&replacement), 2));
  return std::u16string(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2);
}

}  // namespace

bool SetEightBitCharset(const std::wstring& name) {
  if (name.empty()) {
    g_forcedCharset.clear();
    return true;
  }
  // Any case, as option names and values are taken on Windows.
  if (name.size() != 3 || std::towupper(static_cast<wint_t>(name[0])) != L'G' ||
      std::towupper(static_cast<wint_t>(name[1])) != L'B' ||
      std::towupper(static_cast<wint_t>(name[2])) != L'K') {
    return false;
  }
  g_forcedCharset = "GBK";
  return true;
}

std::string ToAnsi(const std::u16string& text) {
  if (text.empty()) return std::string();
  if (IsAscii(text.data(), text.size())) return std::string(text.begin(), text.end());
  return ToCharset(text, EightBitCharset());
}

const std::string& ToAnsiKept(const std::u16string& text, KeptAnsiText& kept) {
  const char* charset = EightBitCharsetName();
  if (kept.source == text && kept.charset == charset) return kept.bytes;
  kept.bytes.clear();
  kept.source = text;
  kept.charset = charset;
  if (IsAscii(text.data(), text.size())) {
    kept.bytes.assign(text.begin(), text.end());
  } else {
    ToCharsetInto(text, kept.charset, kept.bytes);
  }
  return kept.bytes;
}

std::u16string FromAnsi(const char* text, size_t length) {
  if (text == nullptr || length == 0) return std::u16string();
  if (IsAscii(text, length)) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    return std::u16string(bytes, bytes + length);
  }
  return FromCharset(text, length, EightBitCharset());
}

std::u16string FromModuleText(const char* text, size_t length) {
  if (text == nullptr || length == 0) return std::u16string();
  if (IsAscii(text, length)) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    return std::u16string(bytes, bytes + length);
  }
  return FromCharset(text, length, "GBK");
}

std::wstring AsWide(const std::u16string& text) {
  std::wstring wide;
  wide.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char32_t unit = text[i];
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      wide += static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else {
      wide += static_cast<wchar_t>(unit);
    }
  }
  return wide;
}

std::u16string AsUtf16(const std::wstring& text) {
  std::u16string utf16;
  utf16.reserve(text.size());
  for (const wchar_t c : text) {
    const auto code = static_cast<char32_t>(c);
    if (code >= 0x10000 && code <= 0x10FFFF) {
      utf16 += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
      utf16 += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      utf16 += code <= 0xFFFF ? static_cast<char16_t>(code) : kReplacement;
    }
  }
  return utf16;
}

// Paths go through UTF-8, whatever the locale: a byte that is no part of a UTF-8 sequence stands
// for itself as U+DC80 to U+DCFF (as Python's file names do), so every name the file system or the
// host gives comes back as the same bytes, in any folder and under any locale.
std::string NativePath(const std::wstring& path) {
  std::string bytes;
  for (const wchar_t c : path) {
    const auto code = static_cast<uint32_t>(c);
    if (code >= 0xDC80 && code <= 0xDCFF) {
      bytes += static_cast<char>(code - 0xDC00);
    } else if (code < 0x80) {
      bytes += static_cast<char>(code);
    } else if (code < 0x800) {
      bytes += static_cast<char>(0xC0 | (code >> 6));
      bytes += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      bytes += static_cast<char>(0xE0 | (code >> 12));
      bytes += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      bytes += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      bytes += static_cast<char>(0xF0 | (code >> 18));
      bytes += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      bytes += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      bytes += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return bytes;
}

// The length of the UTF-8 sequence at `bytes` (of `left` bytes) and its code point; 0 when the
// bytes there are no UTF-8 (a stray continuation byte, a cut or overlong sequence, a surrogate).
size_t Utf8Sequence(const unsigned char* bytes, size_t left, uint32_t& code) {
  const unsigned char lead = bytes[0];
  if (lead < 0x80) {
    code = lead;
    return 1;
  }
  size_t length = 0;
  uint32_t least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    least = 0x80;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    least = 0x800;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    least = 0x10000;
    code = lead & 0x07;
  } else {
    return 0;
  }
  if (left < length) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((bytes[k] & 0xC0) != 0x80) return 0;
    code = (code << 6) | (bytes[k] & 0x3F);
  }
  if (code < least || (code >= 0xD800 && code < 0xE000) || code > 0x10FFFF) return 0;
  return length;
}

std::wstring WidePath(const std::string& path) {
  std::wstring wide;
  const auto* bytes = reinterpret_cast<const unsigned char*>(path.data());
  for (size_t i = 0; i < path.size();) {
    uint32_t code = 0;
    const size_t length = Utf8Sequence(bytes + i, path.size() - i, code);
    if (length == 0) {
      wide += static_cast<wchar_t>(0xDC00 + bytes[i]);
      ++i;
    } else {
      wide += static_cast<wchar_t>(code);
      i += length;
    }
  }
  return wide;
}

std::wstring PathFromHostText(const char* text, size_t length) {
  return WidePath(std::string(text, length));
}

}  // namespace idmod
