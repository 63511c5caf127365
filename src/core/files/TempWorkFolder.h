#pragma once

#include <string>

namespace idmod {

// The user's temporary folder followed by "vuzevadiriv\", always ending in the
// path separator; the folder is created when missing. Empty on Linux when the
// folder is not this user's own (a shared /tmp where another user made the
// name, or a symbolic link): nothing is then written there.
std::wstring GetTempWorkFolder();

}  // namespace idmod
