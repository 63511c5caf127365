// What lies beside the library on Linux: its own folder (dladdr), the profile files and the
// environment.
#include <dlfcn.h>

#include <climits>
#include <cstdlib>
#include <memory>

#include "platform/Platform.h"
#include "platform/posix/PosixPaths.h"
#include "platform/posix/ProfileFile.h"
#include "platform/posix/WorkFolder.h"

namespace idmod {

std::wstring GetLibraryFolder(void* library) {
  Dl_info info{};
  if (library == nullptr || dladdr(library, &info) == 0 || info.dli_fname == nullptr) {
    return std::wstring();
  }
  // The name the library was loaded by may be relative or a symbolic link; the files beside it
  // are those beside the real file.
  std::unique_ptr<char, decltype(&std::free)> real(realpath(info.dli_fname, nullptr), &std::free);
  const std::string path = real ? real.get() : info.dli_fname;
  const size_t cut = path.find_last_of('/');
  if (cut == std::string::npos) return std::wstring();
  return WidePath(cut == 0 ? std::string("/") : path.substr(0, cut));
}

std::vector<std::pair<std::wstring, std::wstring>> ReadProfileSection(const std::wstring& path,
                                                                      const std::wstring& section) {
  std::vector<std::pair<std::wstring, std::wstring>> entries;
  for (const auto& [name, value] : ReadProfileEntries(NativePath(path), NativePath(section))) {
    entries.emplace_back(WidePath(name), WidePath(value));
  }
  return entries;
}

// In a set-user-ID or set-group-ID host the caller's environment must not choose the libraries
// loaded or the folders written: secure_getenv then answers nothing, as the loader ignores
// LD_LIBRARY_PATH.
bool EnvironmentValue(const std::wstring& name, std::wstring& value) {
  const char* setting = name.empty() ? nullptr : secure_getenv(NativePath(name).c_str());
  if (setting == nullptr || *setting == '\0') return false;
  value = WidePath(setting);
  return true;
}

const bool kShellVariableForms = true;

void RecordPortInProfile(const std::wstring& path, int port) {
  std::string folder;
  std::string name;
  SplitWorkPath(path, folder, name);
  WriteProfileString(OpenOwnFolder(folder), name, "Connection", "Port",
                     std::to_string(port).c_str());
}

// cairo and harfbuzz need no start or shutdown.
void StartFaceImaging() {}
void StopFaceImaging() {}

}  // namespace idmod
