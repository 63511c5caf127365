#pragma once

#include <cstdint>
#include <string>

namespace idmod {

// Replaces the file at `path` with exactly `count` bytes; silent on failure.
// A file that cannot be opened for overwriting is deleted, so a failed write
// never leaves the earlier content behind.
void WriteBlockFile(const uint8_t* bytes, size_t count, const std::wstring& path);

// As WriteBlockFile, for bytes of the library's own that nothing changes meanwhile (the faces):
// written without a copy.
void WriteOwnBlockFile(const uint8_t* bytes, size_t count, const std::wstring& path);

}  // namespace idmod

namespace idmod {

// Replaces the library's own work file at `path` (the temp work folder's decoded photo) with
// `count` bytes and notes it as written; a file that cannot be opened is neither deleted nor
// reported.
void WriteWorkFile(const uint8_t* bytes, size_t count, const std::wstring& path);

}  // namespace idmod
