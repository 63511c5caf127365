#include "core/shell/BlockFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/posix/FileDescriptor.h"
#include "platform/posix/WorkFolder.h"
#include "core/shell/OutputFiles.h"

namespace idmod {

void WriteBlockFile(const uint8_t* bytes, size_t count, const std::wstring& path) {
  // Our own copy: the caller's block may be a host buffer that changes.
  std::vector<uint8_t> copy(bytes, bytes + count);
  WriteFileOver(path, copy.data(), copy.size());
}

void WriteOwnBlockFile(const uint8_t* bytes, size_t count, const std::wstring& path) {
  WriteFileOver(path, bytes, count);
}

void WriteWorkFile(const uint8_t* bytes, size_t count, const std::wstring& path) {
  std::string folder;
  std::string name;
  SplitWorkPath(path, folder, name);
  FileDescriptor file = OpenInFolder(OpenOwnFolder(folder), name, O_WRONLY | O_CREAT);
  if (!file) return;
  // Over the old bytes, then cut to the new length: emptying the file first made the file system
  // free its blocks and find new ones for every write.
  const bool written = WriteWhole(file.get(), bytes, count);
  NoteFileWritten(path);
  // A failed write leaves nothing of the earlier content behind.
  const off_t length = written ? static_cast<off_t>(count) : 0;
  struct stat info {};
  if (written && fstat(file.get(), &info) == 0 && info.st_size <= length) return;
  // The work file is the library's own; a cut that fails leaves nothing more to do.
  if (ftruncate(file.get(), length) != 0) return;
}

}  // namespace idmod
