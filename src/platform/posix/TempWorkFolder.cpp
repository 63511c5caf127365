#include "core/shell/TempWorkFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/posix/PosixPaths.h"
#include "platform/posix/WorkFolder.h"
#include "core/shell/HostText.h"

namespace idmod {

FileDescriptor OpenOwnFolder(const std::string& folder) {
  const size_t cut = folder.find_last_of('/');
  const std::string parentPath = cut == std::string::npos ? std::string(".")
                                 : cut == 0               ? std::string("/")
                                                          : folder.substr(0, cut);
  const std::string name = cut == std::string::npos ? folder : folder.substr(cut + 1);
  // The parent ($TMPDIR, /tmp) is the user's own setting and may itself be a link.
  FileDescriptor parent(open(parentPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!parent || name.empty()) return FileDescriptor();
  mkdirat(parent.get(), name.c_str(), 0700);
  FileDescriptor own(
      openat(parent.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat info {};
  if (!own || fstat(own.get(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid() ||
      (info.st_mode & 077) != 0) {
    return FileDescriptor();
  }
  return own;
}

FileDescriptor OpenInFolder(const FileDescriptor& folder, const std::string& name, int flags) {
  if (!folder) return FileDescriptor();
  return FileDescriptor(openat(folder.get(), name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, 0600));
}

void SplitWorkPath(const std::wstring& path, std::string& folder, std::string& name) {
  const std::string native = NativePath(path);
  const size_t cut = native.find_last_of('/');
  folder = cut == std::string::npos ? std::string() : native.substr(0, cut);
  name = cut == std::string::npos ? native : native.substr(cut + 1);
}

// $TMPDIR when it is set, else /tmp; then "vuzevadiriv/", as on Windows. /tmp is shared by every
// user: the folder is made for this user alone, and one that another user made (or a symbolic
// link put in its place) is not used, so that no one can read the decoded photo or steer the
// library's writes elsewhere.
std::wstring GetTempWorkFolder() {
  const char* variable = std::getenv("TMPDIR");
  std::string temp = variable != nullptr && *variable != '\0' ? variable : "/tmp";
  while (temp.size() > 1 && temp.back() == '/') temp.pop_back();
  std::wstring folder = WidePath(temp);
  if (folder.back() != kPathSeparator) folder += kPathSeparator;
  folder += L"vuzevadiriv";
  if (!OpenOwnFolder(NativePath(folder))) return std::wstring();
  folder += kPathSeparator;
  return folder;
}

}  // namespace idmod
