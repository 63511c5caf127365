// The temp work folder's files on Linux. The folder lies in a shared /tmp (or $TMPDIR), where
// another user can rename entries and plant links while the library runs: the folder is opened
// once as a directory, checked to be this user's alone, and its files are made by name within
// that open directory, so no name swapped in after the check can redirect them.
#pragma once

#include <string>

#include "platform/posix/FileDescriptor.h"

namespace idmod {

// `folder` (no trailing separator) opened as a directory, made 0700 when missing; closed (the
// result false) unless it is this user's own directory, no symbolic link, and closed to others.
FileDescriptor OpenOwnFolder(const std::string& folder);

// The file `name` inside the open `folder`, opened with `flags` and never through a symbolic link;
// created 0600.
FileDescriptor OpenInFolder(const FileDescriptor& folder, const std::string& name, int flags);

// Splits a path of the temp work folder into its folder and the file's name.
void SplitWorkPath(const std::wstring& path, std::string& folder, std::string& name);

}  // namespace idmod
