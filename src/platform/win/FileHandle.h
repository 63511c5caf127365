// A Win32 file handle, owned.
#pragma once

#include <windows.h>

#include "platform/UniqueHandle.h"

namespace idmod {

struct FileHandleTraits {
  using Handle = HANDLE;
  static inline const Handle kInvalid = INVALID_HANDLE_VALUE;
  static void Close(Handle handle) { CloseHandle(handle); }
};
using FileHandle = UniqueHandle<FileHandleTraits>;

}  // namespace idmod
