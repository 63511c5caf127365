/*
 * Decodes UTF-8 strictly by hand and converts to GBK through iconv. The GBK path first runs the
 * UTF-16 decoder purely as a validity check, then converts the original bytes. Both functions
 * assign the output only on success, so a failed call leaves the caller's value as it was.
 */
#include "TextEncoding.h"

#include <iconv.h>

namespace idmod::cardfixture {
namespace {

class IconvHandle {
 public:
  IconvHandle(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
  ~IconvHandle() {
    if (Valid()) iconv_close(handle_);
  }
  IconvHandle(const IconvHandle&) = delete;
  IconvHandle& operator=(const IconvHandle&) = delete;
  // iconv_open signals failure with -1 rather than null, and such a handle must not reach
  // iconv_close.
  bool Valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t Get() const { return handle_; }

 private:
  iconv_t handle_;
};

}  // namespace

bool Utf8ToUtf16(std::string_view utf8, std::u16string& out) {
  std::u16string result;
  size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    int extra = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
      cp = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1;
      cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2;
      cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3;
      cp = lead & 0x07;
    } else {
      return false;
    }
    // The lead byte needs room too: with two bytes left and extra at 2, the sequence is cut short.
    if (utf8.size() - i <= static_cast<size_t>(extra)) return false;
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      cp = cp << 6 | (next & 0x3F);
    }
    // Indexed by the continuation count: C0 80 decodes to 0, below 0x80, so it is rejected as
    // overlong.
    static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600 after the subtraction, giving the pair D83D DE00.
      result.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      result.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      result.push_back(static_cast<char16_t>(cp));
    }
    i += 1 + extra;
  }
  out = std::move(result);
  return true;
}

bool Utf8ToGbk(std::string_view utf8, std::vector<uint8_t>& out) {
  std::u16string check;
  if (!Utf8ToUtf16(utf8, check)) return false;
  IconvHandle converter("GBK", "UTF-8");
  if (!converter.Valid()) return false;
  std::string input(utf8);
  // GBK needs at most two bytes per character and each character has at least one input byte, so
  // doubling suffices.
  std::vector<char> buffer(input.size() * 2 + 4);
  char* in = input.data();
  size_t inLeft = input.size();
  char* outPtr = buffer.data();
  size_t outLeft = buffer.size();
  if (iconv(converter.Get(), &in, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
    return false;
  }
  out.assign(buffer.data(), outPtr);
  return true;
}

}  // namespace idmod::cardfixture
