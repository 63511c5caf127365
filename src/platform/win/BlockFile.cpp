/*
 * Replaces the file at a path with one block of bytes; nothing is returned, so callers do not
 * learn the outcome here.
 */
#include "core/shell/BlockFile.h"

#include <windows.h>

#include <vector>

#include "core/shell/OutputFiles.h"
#include "platform/win/FileHandle.h"

namespace idmod {

void WriteBlockFile(const uint8_t* bytes, size_t count, const std::wstring& path) {
  // Our own copy: the caller's block may be a host buffer that changes.
  std::vector<uint8_t> copy(bytes, bytes + count);
  FileHandle file = OpenForOverwrite(path);
  if (!file) return;
  DWORD written = 0;
  // An empty block still leaves a zero-length file, because opening has already truncated it.
  if (!copy.empty())
    WriteFile(file.get(), copy.data(), static_cast<DWORD>(copy.size()), &written, nullptr);
}

// Writes straight from the caller's memory, so the block must stay unchanged until this returns.
void WriteOwnBlockFile(const uint8_t* bytes, size_t count, const std::wstring& path) {
  FileHandle file = OpenForOverwrite(path);
  if (!file) return;
  DWORD written = 0;
  if (count != 0) WriteFile(file.get(), bytes, static_cast<DWORD>(count), &written, nullptr);
}

}  // namespace idmod

namespace idmod {

// Calls CreateFileW itself, so the FileWritesEnabled check, the delete-and-retry and the failure
// note of OpenForOverwrite do not apply.
void WriteWorkFile(const uint8_t* bytes, size_t count, const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, bytes, static_cast<DWORD>(count), &written, nullptr);
  CloseHandle(file);
  NoteFileWritten(path);
}

}  // namespace idmod
