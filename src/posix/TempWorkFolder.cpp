#include "shell/TempWorkFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "posix/PosixPaths.h"
#include "shell/HostText.h"

namespace idmod {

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
  folder += kPathSeparator;
  // Without the final separator, so that lstat sees a symbolic link rather than its target.
  const std::string native = NativePath(folder.substr(0, folder.size() - 1));
  mkdir(native.c_str(), 0700);
  struct stat info {};
  if (lstat(native.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid()) {
    return std::wstring();
  }
  return folder;
}

}  // namespace idmod
