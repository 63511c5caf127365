// The options a host sets with Idmod_SetOption or in Idmod.ini's [Options]
// section beside the library. With none set the library behaves as it
// always has.
#pragma once

#include <string>

namespace idmod {

// Applies one option; false (and nothing changed) for an unknown name, a bad
// value, an output folder that cannot be made or a module folder that is no
// folder. Names ignore case.
bool ApplyOption(const std::wstring& name, const std::wstring& value);

// Applies the options of Idmod.ini once (beside the library, or on Linux
// /etc/idmod/Idmod.ini when none lies there), then IDMOD_MODULE_FOLDER from
// the environment; later calls do nothing. Environment variables in the
// file's values (%LOCALAPPDATA%, and on Linux $HOME, ${HOME}, ~) are
// expanded. An entry that ApplyOption refuses, or whose variable is not set,
// is skipped, logged and left as the last error (BadOption).
void ReadIniOptions();

}  // namespace idmod
