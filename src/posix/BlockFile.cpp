#include "shell/BlockFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <vector>

#include "posix/FileDescriptor.h"
#include "posix/PosixPaths.h"
#include "shell/OutputFiles.h"

namespace idmod {

void WriteBlockFile(const uint8_t* bytes, size_t count, const std::wstring& path) {
  // Our own copy: the caller's block may be a host buffer that changes.
  std::vector<uint8_t> copy(bytes, bytes + count);
  FileDescriptor file = OpenForOverwrite(path);
  if (file) WriteWhole(file.get(), copy.data(), copy.size());
}

void WriteWorkFile(const uint8_t* bytes, size_t count, const std::wstring& path) {
  // The work folder is this user's own; a symbolic link in it is not followed all the same.
  FileDescriptor file(
      open(NativePath(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!file) return;
  WriteWhole(file.get(), bytes, count);
  NoteFileWritten(path);
}

}  // namespace idmod
