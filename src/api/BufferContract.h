// The buffer contract of every accessor: the host passes its buffer and a
// pointer to an int holding the buffer's size in bytes. Nothing is written
// unless the buffer is writable for that size and the data fits in it; on
// delivery the int receives the number of bytes delivered.
#pragma once

#include <cstring>
#include <string>

#include "api/LibraryState.h"
#include "shell/MemoryProbe.h"

namespace idmod {

inline bool HostBufferWritable(const void* buffer, const int* size) {
  HostMemoryProbe probe;
  if (buffer == nullptr || size == nullptr || !probe.Writable(size, sizeof(int))) return false;
  if (*size < 0) return false;
  return probe.Writable(buffer, static_cast<size_t>(*size));
}

// The record of the last successful read, or null while there is none.
inline const CardRecord* ValidRecord() {
  const LibraryState& state = State();
  return state.ContentValid && state.CurrentRecord ? state.CurrentRecord.get() : nullptr;
}

// Copies `count` bytes when they fit the declared size; 1 delivered, 0 not.
inline int DeliverBytes(void* buffer, int* size, const void* data, size_t count) {
  if (static_cast<size_t>(*size) < count) return 0;
  std::memcpy(buffer, data, count);
  *size = static_cast<int>(count);
  return 1;
}

}  // namespace idmod
