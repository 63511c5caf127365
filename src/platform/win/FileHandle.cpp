/*
 * Opens files for writing from empty and notes success or failure; with writes disabled it returns
 * an empty handle and notes neither.
 */
#include "platform/win/FileHandle.h"

#include "core/shell/OutputFiles.h"

namespace idmod {
namespace {

FileHandle Create(const std::wstring& path, DWORD share) {
  return FileHandle(CreateFileW(path.c_str(), GENERIC_WRITE, share, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
}

}  // namespace

FileHandle OpenForOverwrite(const std::wstring& path, DWORD share) {
  if (!FileWritesEnabled()) return FileHandle();
  FileHandle file = Create(path, share);
  if (!file) {
    // CREATE_ALWAYS is refused on an existing hidden file, so it is deleted and created anew.
    DeleteFileW(path.c_str());
    file = Create(path, share);
  }
  if (file) {
    NoteFileWritten(path);
  } else {
    NoteFileFailure(path);
  }
  return file;
}

}  // namespace idmod
