// What becomes of the library's file writes: whether they are made at all,
// which files were written (so that a host can have them removed) and which
// could not be written (so that a read can say so); the files a read writes
// (block files, the text export, the temp work folder's decoded photo).
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/kinds/CardKind.h"
#include "core/kinds/CardRecord.h"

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

// Replaces the file at `path` with exactly `count` bytes; silent on failure.
// A file that cannot be opened for overwriting is deleted, so a failed write
// never leaves the earlier content behind.
void WriteBlockFile(const uint8_t* bytes, size_t count, const std::wstring& path);
// As WriteBlockFile, for bytes of the library's own that nothing changes meanwhile (a face just
// drawn): written without a copy.
void WriteOwnBlockFile(const uint8_t* bytes, size_t count, const std::wstring& path);

// Writes the decoded text of the card as "wz.txt": one field per line in the
// ANSI code page, each line ended by CR LF. A file that cannot be opened
// for overwriting is deleted and stays absent.
void WriteTextExport(const CardRecord& record, CardKind kind, const std::wstring& path);

// The user's temporary folder followed by "vuzevadiriv\", always ending in the
// path separator; the folder is created when missing. Empty on Linux when the
// folder is not this user's own (a shared /tmp where another user made the
// name, or a symbolic link): nothing is then written there.
std::wstring GetTempWorkFolder();

// Replaces the library's own work file at `path` (the temp work folder's decoded photo) with
// `count` bytes and notes it as written; a file that cannot be opened is neither deleted nor
// reported.
void WriteWorkFile(const uint8_t* bytes, size_t count, const std::wstring& path);

}  // namespace idmod
