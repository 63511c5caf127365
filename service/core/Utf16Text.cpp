#include "Utf16Text.h"

#include <string_view>

#include "core/text/Utf8.h"

namespace idmod_service {

static_assert(sizeof(LibraryChar) == sizeof(char16_t), "the library's wide text is UTF-16");

std::string ToUtf8(const LibraryChar* text, size_t length) {
  return idmod::Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(text), length));
}

LibraryString FromUtf8(const std::string& text) {
  const std::u16string utf16 = idmod::Utf8ToUtf16(text);
  return LibraryString(utf16.begin(), utf16.end());
}

}  // namespace idmod_service
