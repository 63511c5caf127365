// The buffer contract of every accessor: the host passes its buffer and a
// pointer to an int holding the buffer's size in bytes. Nothing is written
// unless the buffer is writable for that size and the data fits in it; on
// delivery the int receives the number of bytes delivered. An accessor that
// delivers nothing says why in the calling thread's last error.
#pragma once

#include <cstring>
#include <string>

#include "core/api/LastError.h"
#include "core/api/LibraryState.h"
#include "core/memory/MemoryProbe.h"

namespace idmod {

inline bool HostBufferWritable(const void* buffer, const int* size) {
  HostMemoryProbe probe;
  if (buffer == nullptr || size == nullptr || !probe.Writable(size, sizeof(int))) return false;
  if (*size < 0) return false;
  return probe.Writable(buffer, static_cast<size_t>(*size));
}

// As HostBufferWritable; an unusable buffer becomes the last error BadBuffer.
inline bool AccessorBuffer(const void* buffer, const int* size) {
  if (HostBufferWritable(buffer, size)) return true;
  SetLastFailure(ReaderStatus::BadBuffer);
  return false;
}

// The record of the last successful read, or null (and the last error
// NoContent) while there is none.
inline const CardRecord* ValidRecord() {
  const LibraryState& state = State();
  if (state.ContentValid && state.CurrentRecord) return state.CurrentRecord.get();
  SetLastFailure(ReaderStatus::NoContent);
  return nullptr;
}

// Whether `count` bytes fit the declared size; when not, the last error BadBuffer names the size
// the data needs.
inline bool DeclaredSizeHolds(const int* size, size_t count) {
  if (static_cast<size_t>(*size) >= count) return true;
  SetLastFailure(ReaderStatus::BadBuffer, 0, L"needs " + std::to_wstring(count) + L" bytes");
  return false;
}

// Copies `count` bytes when they fit the declared size; 1 delivered, 0 not,
// with the last error BadBuffer naming the size the data needs.
inline int DeliverBytes(void* buffer, int* size, const void* data, size_t count) {
  if (!DeclaredSizeHolds(size, count)) return 0;
  std::memcpy(buffer, data, count);
  *size = static_cast<int>(count);
  return 1;
}

}  // namespace idmod
