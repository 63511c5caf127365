#include "shell/TempWorkFolder.h"

#include <sys/stat.h>

#include <cstdlib>

#include "posix/PosixPaths.h"
#include "shell/HostText.h"

namespace idmod {

// $TMPDIR when it is set, else /tmp; then "vuzevadiriv/", as on Windows.
std::wstring GetTempWorkFolder() {
  const char* variable = std::getenv("TMPDIR");
  std::string temp = variable != nullptr && *variable != '\0' ? variable : "/tmp";
  while (temp.size() > 1 && temp.back() == '/') temp.pop_back();
  std::wstring folder = WidePath(temp);
  if (folder.back() != kPathSeparator) folder += kPathSeparator;
  folder += L"vuzevadiriv";
  folder += kPathSeparator;
  mkdir(NativePath(folder).c_str(), 0777);
  return folder;
}

}  // namespace idmod
