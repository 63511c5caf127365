#pragma once

#include <cstddef>

#include "win/MemoryProbe.h"

namespace idmod {

// The read-access probe that card-kind detection takes, so a text record in
// memory that cannot be read gives no card kind instead of a fault.
inline bool ReadableMemory(const void* p, size_t n) { return HostRangeReadable(p, n); }

}  // namespace idmod
