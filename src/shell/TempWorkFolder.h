#pragma once

#include <string>

namespace idmod {

// The user's temporary folder followed by "vuzevadiriv\", always ending in a
// backslash; the folder is created when missing.
std::wstring GetTempWorkFolder();

}  // namespace idmod
