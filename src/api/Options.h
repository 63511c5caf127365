// The options a host sets with Idmod_SetOption or in Idmod.ini's [Options]
// section beside the library. With none set the library behaves as it
// always has.
#pragma once

#include <string>

namespace idmod {

// Applies one option; false (and nothing changed) for an unknown name, a bad
// value or an output folder that cannot be made. Names ignore case.
bool ApplyOption(const std::wstring& name, const std::wstring& value);

// Applies the options of Idmod.ini once; later calls do nothing. Entries that
// ApplyOption refuses are skipped. Environment variables in the values
// (%LOCALAPPDATA%) are expanded.
void ReadIniOptions();

}  // namespace idmod
