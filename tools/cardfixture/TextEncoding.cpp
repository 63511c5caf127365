#include "TextEncoding.h"

#include <iconv.h>

#include "core/text/Utf8.h"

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
  return idmod::Utf8ToUtf16Exact(utf8, out);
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
