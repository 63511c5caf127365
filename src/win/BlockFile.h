#pragma once

#include <cstdint>
#include <string>

namespace idmod {

// Replaces the file at `path` with exactly `count` bytes; silent on failure.
// A file that cannot be opened for overwriting is deleted, so a failed write
// never leaves the earlier content behind.
void WriteBlockFile(const uint8_t* bytes, size_t count, const std::wstring& path);

}  // namespace idmod
