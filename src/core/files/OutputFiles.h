// What becomes of the library's file writes: whether they are made at all,
// which files were written (so that a host can have them removed) and which
// could not be written (so that a read can say so).
#pragma once

#include <set>
#include <string>
#include <vector>

namespace idmod {

// With writes off, no file is created, replaced or deleted.
void SetFileWritesEnabled(bool enabled);
bool FileWritesEnabled();

// Every file replaced since the last removal.
const std::set<std::wstring>& WrittenFiles();
void NoteFileWritten(const std::wstring& path);
// Drops `path` from WrittenFiles() without touching the file.
void ForgetWrittenFile(const std::wstring& path);
// Deletes every file in WrittenFiles(); true when none is left behind,
// otherwise `firstLeft` (may be null) receives the first file that stays.
bool DeleteWrittenFiles(std::wstring* firstLeft = nullptr);

// The files that could not be written since the last ForgetFileFailures().
const std::vector<std::wstring>& FileFailures();
void NoteFileFailure(const std::wstring& path);
void ForgetFileFailures();

// Back to writes on with nothing noted, as at load.
void ResetOutputFiles();

// Creates the folder and any missing parents; true when it exists as a folder.
bool CreateFolderPath(const std::wstring& folder);
// Whether CreateFolderPath could make it: it is a folder, or its nearest existing parent is one.
bool FolderCanBeMade(const std::wstring& folder);

}  // namespace idmod
