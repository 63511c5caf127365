// File names on Linux are bytes; the library keeps paths as wide text. Both directions go through
// UTF-8 with the bytes that are no UTF-8 kept as they are, so every path comes back as the bytes
// it was given, whatever the locale.
#pragma once

#include <string>

namespace idmod {

std::string NativePath(const std::wstring& path);
std::wstring WidePath(const std::string& path);

}  // namespace idmod
