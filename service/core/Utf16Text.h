// The library's UTF-16 text to and from the UTF-8 of JSON, settings and logs.
#pragma once

#include <string>

#include "ReaderLibrary.h"

namespace idmod_service {

using LibraryString = std::basic_string<LibraryChar>;

std::string ToUtf8(const LibraryChar* text, size_t length);
inline std::string ToUtf8(const LibraryString& text) { return ToUtf8(text.data(), text.size()); }
// Malformed UTF-8 becomes U+FFFD.
LibraryString FromUtf8(const std::string& text);

}  // namespace idmod_service
