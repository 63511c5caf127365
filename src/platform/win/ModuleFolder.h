#pragma once

#include <windows.h>

#include <string>

namespace idmod {

// The folder of the library file itself (not of the host), in long form and
// without a trailing backslash; empty when there is no instance handle.
std::wstring GetModuleFolder(HMODULE libraryModule);

}  // namespace idmod
