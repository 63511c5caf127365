// Whole-file writes on Linux: one owned descriptor, and the open that replaces a file.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>

namespace idmod {

class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int descriptor) : descriptor_(descriptor) {}
  FileDescriptor(FileDescriptor&& other) noexcept : descriptor_(other.descriptor_) {
    other.descriptor_ = -1;
  }
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
      Close();
      descriptor_ = other.descriptor_;
      other.descriptor_ = -1;
    }
    return *this;
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() { Close(); }

  explicit operator bool() const { return descriptor_ >= 0; }
  int get() const { return descriptor_; }

 private:
  void Close() {
    if (descriptor_ >= 0) close(descriptor_);
    descriptor_ = -1;
  }
  int descriptor_ = -1;
};

// Opens `path` for writing card data: an existing plain file of this user's is emptied (and made
// private), a missing one is created 0600. A symbolic link, a device or FIFO, or a file of another
// user at the name is neither followed nor reused nor deleted: the write fails. When this user's
// own file cannot be opened, or has other names (hard links), it is deleted and a new file
// created, so that an unwritable file never keeps an earlier read's content. With file writes off
// (OutputFiles.h) nothing is opened or deleted. The file is noted as written, or as a failure.
FileDescriptor OpenForOverwrite(const std::wstring& path);

// As OpenForOverwrite, then the `count` bytes written over the file's old ones and the file cut
// to their length: the same file on disk, without emptying it first. False when the file could
// not be opened or written (a file that took fewer bytes is left empty).
bool WriteFileOver(const std::wstring& path, const void* bytes, size_t count);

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
