/*
 * Opens output files for replacement, noting each outcome, and writes whole blocks through the
 * descriptor.
 */
#include "posix/FileDescriptor.h"

#include <fcntl.h>

#include <cerrno>

#include "posix/PosixPaths.h"
#include "shell/OutputFiles.h"

namespace idmod {
namespace {

FileDescriptor Create(const std::string& path) {
  return FileDescriptor(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
}

}  // namespace

FileDescriptor OpenForOverwrite(const std::wstring& path) {
  if (!FileWritesEnabled()) return FileDescriptor();
  const std::string native = NativePath(path);
  FileDescriptor file = Create(native);
  if (!file) {
    // Unlinking needs write permission on the folder, not on the file, so a read-only leftover can
    // still be replaced.
    unlink(native.c_str());
    file = Create(native);
  }
  if (file) {
    NoteFileWritten(path);
  } else {
    NoteFileFailure(path);
  }
  return file;
}

bool WriteWhole(int descriptor, const void* bytes, size_t count) {
  const char* at = static_cast<const char*>(bytes);
  while (count > 0) {
    const ssize_t written = write(descriptor, at, count);
    // An interrupted call wrote nothing, so the same bytes are tried again.
    if (written < 0 && errno == EINTR) continue;
    // Zero counts as failure too, or the loop might never end.
    if (written <= 0) return false;
    at += written;
    count -= static_cast<size_t>(written);
  }
  return true;
}

}  // namespace idmod
