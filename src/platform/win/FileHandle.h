// Whole-file writes: one owned handle, and the open that replaces a file.
#pragma once

#include <windows.h>

#include <string>

namespace idmod {

class FileHandle {
 public:
  FileHandle() = default;
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  FileHandle(FileHandle&& other) noexcept : handle_(other.handle_) {
    other.handle_ = INVALID_HANDLE_VALUE;
  }
  FileHandle& operator=(FileHandle&& other) noexcept {
    if (this != &other) {
      Close();
      handle_ = other.handle_;
      other.handle_ = INVALID_HANDLE_VALUE;
    }
    return *this;
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() { Close(); }

  explicit operator bool() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

 private:
  void Close() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// Opens `path` for writing, created or truncated. When it cannot be opened the
// earlier file of the name is deleted and the open tried once more, so that
// an unwritable file never keeps an earlier read's content. With file writes
// off (OutputFiles.h) nothing is opened or deleted.
FileHandle OpenForOverwrite(const std::wstring& path, DWORD share = 0);

}  // namespace idmod
