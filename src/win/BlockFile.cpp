#include "win/BlockFile.h"

#include <windows.h>

#include <vector>

namespace idmod {

void WriteBlockFile(const uint8_t* bytes, size_t count, const std::wstring& path) {
  DeleteFileW(path.c_str());
  // Our own copy: the caller's block may be a host buffer that changes.
  std::vector<uint8_t> copy(bytes, bytes + count);
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  if (!copy.empty())
    WriteFile(file, copy.data(), static_cast<DWORD>(copy.size()), &written, nullptr);
  CloseHandle(file);
}

}  // namespace idmod
