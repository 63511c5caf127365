// Whole-file writes on Linux: one owned descriptor, and the open that replaces a file.
#pragma once

#include <unistd.h>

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

// Opens `path` for writing, created or truncated. When it cannot be opened the earlier file of the
// name is deleted and the open tried once more, so that an unwritable file never keeps an earlier
// read's content. With file writes off (OutputFiles.h) nothing is opened or deleted. The file is
// noted as written, or as a failure.
FileDescriptor OpenForOverwrite(const std::wstring& path);

// Writes all `count` bytes, resuming after interruptions; false when the file took fewer.
bool WriteWhole(int descriptor, const void* bytes, size_t count);

}  // namespace idmod
