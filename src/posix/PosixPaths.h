// File names on Linux are bytes; the library keeps paths as wide text. Both directions use the
// character set of the process locale, so a path the host gave as 8-bit text comes back as the
// same bytes.
#pragma once

#include <string>

namespace idmod {

std::string NativePath(const std::wstring& path);
std::wstring WidePath(const std::string& path);

}  // namespace idmod
