#include "win/BlockFile.h"

#include <windows.h>

#include <vector>

#include "win/FileHandle.h"

namespace idmod {

void WriteBlockFile(const uint8_t* bytes, size_t count, const std::wstring& path) {
  // Our own copy: the caller's block may be a host buffer that changes.
  std::vector<uint8_t> copy(bytes, bytes + count);
  FileHandle file = OpenForOverwrite(path);
  if (!file) return;
  DWORD written = 0;
  // An empty block still leaves a file of length 0, because the open has already truncated it.
  if (!copy.empty())
    WriteFile(file.get(), copy.data(), static_cast<DWORD>(copy.size()), &written, nullptr);
}

}  // namespace idmod
