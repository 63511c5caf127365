// Profile files read and written on Linux by the core's reader (core/text/ProfileText.h), as the
// Windows profile functions read them; a write keeps every other line of the file.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/text/ProfileText.h"
#include "platform/posix/FileDescriptor.h"

namespace idmod {

// The entries of `section`, in file order; empty when the file or section is missing. Lines
// without "=" are skipped.
ProfileEntries ReadProfileEntries(const std::string& path, const std::string& section);
// The value of `key` in `section`, or `fallback` when there is none. A value in double quotes is
// given without them.
std::string ReadProfileString(const std::string& path, const std::string& section,
                              const std::string& key, const std::string& fallback);
// Sets `key` in `section` to `value`, adding the section or the key when missing; a null value
// removes the key, a null key the whole section. False when the file cannot be written.
bool WriteProfileString(const std::string& path, const std::string& section, const char* key,
                        const char* value);
// The same for the file `fileName` in the open `folder`, read and replaced without following a
// symbolic link and created 0600: for files of the library's own in a shared temp folder.
bool WriteProfileString(const FileDescriptor& folder, const std::string& fileName,
                        const std::string& section, const char* key, const char* value);

}  // namespace idmod
