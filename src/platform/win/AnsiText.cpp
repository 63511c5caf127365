#include <windows.h>

#include <type_traits>

#include "platform/HostText.h"

namespace idmod {
namespace {

// Every ANSI code page keeps the ASCII range as it is, so text made of it alone (the Base64
// texts, numbers and dates) converts character for character, without the code page tables.
template <class Char>
bool IsAscii(const Char* text, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    if (static_cast<std::make_unsigned_t<Char>>(text[i]) >= 0x80) return false;
  }
  return true;
}

// CP_THREAD_ACP unless the Charset option forced GBK (936).
UINT g_codePage = CP_THREAD_ACP;

}  // namespace

bool SetEightBitCharset(const std::wstring& name) {
  if (name.empty()) {
    g_codePage = CP_THREAD_ACP;
    return true;
  }
  if (_wcsicmp(name.c_str(), L"GBK") != 0) return false;
  g_codePage = 936;
  return true;
}

std::string ToAnsi(const std::u16string& text) {
  if (text.empty()) return std::string();
  if (IsAscii(text.data(), text.size())) return std::string(text.begin(), text.end());
  const wchar_t* wide = reinterpret_cast<const wchar_t*>(text.data());
  int n = WideCharToMultiByte(g_codePage, 0, wide, static_cast<int>(text.size()), nullptr, 0,
                              nullptr, nullptr);
  std::string out(n > 0 ? n : 0, '\0');
  if (n > 0) {
    WideCharToMultiByte(g_codePage, 0, wide, static_cast<int>(text.size()), out.data(), n, nullptr,
                        nullptr);
  }
  return out;
}

namespace {

// The code page a conversion takes, as bytes to compare: the forced one, or for the thread's own
// code page the thread's locale, which decides it.
std::string CodePageKey() {
  const DWORD key[2] = {g_codePage, g_codePage == CP_THREAD_ACP ? GetThreadLocale() : 0};
  return std::string(reinterpret_cast<const char*>(key), sizeof key);
}

}  // namespace

const std::string& ToAnsiKept(const std::u16string& text, KeptAnsiText& kept) {
  std::string key = CodePageKey();
  if (kept.source == text && kept.charset == key) return kept.bytes;
  kept.source = text;
  kept.charset = std::move(key);
  if (IsAscii(text.data(), text.size())) {
    kept.bytes.assign(text.begin(), text.end());
    return kept.bytes;
  }
  const wchar_t* wide = reinterpret_cast<const wchar_t*>(text.data());
  const int n = WideCharToMultiByte(g_codePage, 0, wide, static_cast<int>(text.size()), nullptr, 0,
                                    nullptr, nullptr);
  kept.bytes.resize(n > 0 ? n : 0);
  if (n > 0) {
    WideCharToMultiByte(g_codePage, 0, wide, static_cast<int>(text.size()), kept.bytes.data(), n,
                        nullptr, nullptr);
  }
  return kept.bytes;
}

std::u16string FromAnsi(const char* text, size_t length) {
  if (text == nullptr || length == 0) return std::u16string();
  if (IsAscii(text, length)) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    return std::u16string(bytes, bytes + length);
  }
  int n = MultiByteToWideChar(g_codePage, 0, text, static_cast<int>(length), nullptr, 0);
  std::u16string out(n > 0 ? n : 0, u'\0');
  if (n > 0) {
    MultiByteToWideChar(g_codePage, 0, text, static_cast<int>(length),
                        reinterpret_cast<wchar_t*>(out.data()), n);
  }
  return out;
}

std::wstring PathFromHostText(const char* text, size_t length) {
  return AsWide(FromAnsi(text, length));
}

std::u16string FromModuleText(const char* text, size_t length) { return FromAnsi(text, length); }

std::wstring AsWide(const std::u16string& text) {
  return std::wstring(reinterpret_cast<const wchar_t*>(text.data()), text.size());
}

std::u16string AsUtf16(const std::wstring& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.data()), text.size());
}

}  // namespace idmod
