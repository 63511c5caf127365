#pragma once

#include <cstdint>
#include <string>

namespace idmod {

// Replaces the file at `path` with exactly `count` bytes; silent on failure.
// The old file is deleted first, so a failed write leaves no stale content.
void WriteBlockFile(const uint8_t* bytes, size_t count, const std::wstring& path);

}  // namespace idmod
