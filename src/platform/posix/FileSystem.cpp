#include "core/shell/FileSystem.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/PosixPaths.h"

namespace idmod {

bool RemoveFileIfPresent(const std::wstring& path) {
  return unlink(NativePath(path).c_str()) == 0 || errno == ENOENT || errno == ENOTDIR;
}

bool IsFolder(const std::wstring& path) {
  struct stat info {};
  return stat(NativePath(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool PathExists(const std::wstring& path) {
  struct stat info {};
  return lstat(NativePath(path).c_str(), &info) == 0;
}

void MakeOneFolder(const std::wstring& path) { mkdir(NativePath(path).c_str(), 0777); }

}  // namespace idmod
