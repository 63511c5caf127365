// A descriptor of the operating system, owned, and whole writes to it.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "platform/UniqueHandle.h"

namespace idmod {

struct FileDescriptorTraits {
  using Handle = int;
  static constexpr Handle kInvalid = -1;
  static void Close(Handle descriptor) { close(descriptor); }
};
// Any negative value is no descriptor, as open and openat give -1.
using FileDescriptor = UniqueHandle<FileDescriptorTraits>;

// Writes all `count` bytes, resuming after interruptions; false when the file took fewer.
inline bool WriteWhole(int descriptor, const void* bytes, size_t count) {
  const char* at = static_cast<const char*>(bytes);
  while (count > 0) {
    const ssize_t written = write(descriptor, at, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    at += written;
    count -= static_cast<size_t>(written);
  }
  return true;
}

}  // namespace idmod
