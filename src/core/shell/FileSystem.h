// The few file-system primitives that the portable bookkeeping of output files needs.
#pragma once

#include <string>

namespace idmod {

// Removes the file; true when it is gone afterwards (also when there was none).
bool RemoveFileIfPresent(const std::wstring& path);
bool IsFolder(const std::wstring& path);
// Whether anything (file, folder, ...) has that name.
bool PathExists(const std::wstring& path);
// Creates one folder whose parent exists; the result is judged by IsFolder.
void MakeOneFolder(const std::wstring& path);

}  // namespace idmod
