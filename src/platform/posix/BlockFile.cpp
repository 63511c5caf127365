#include "core/shell/BlockFile.h"

#include <fcntl.h>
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

void WriteWorkFile(const uint8_t* bytes, size_t count, const std::wstring& path) {
  std::string folder;
  std::string name;
  SplitWorkPath(path, folder, name);
  FileDescriptor file = OpenInFolder(OpenOwnFolder(folder), name, O_WRONLY | O_CREAT | O_TRUNC);
  if (!file) return;
  WriteWhole(file.get(), bytes, count);
  NoteFileWritten(path);
}

}  // namespace idmod
