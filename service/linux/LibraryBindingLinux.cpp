// libidmod.so is loaded as any host loads it: by its full path, from the program's own folder or,
// in the Linux package's layout (bin/ beside lib/), from lib/, or in the Debian package's
// (/usr/bin beside /usr/lib/<triplet>) by its SONAME; its exports found by their plain names. A full path keeps LD_LIBRARY_PATH and the working folder from choosing the library.
#include <dlfcn.h>
#include <unistd.h>

#include "../core/ReaderLibrary.h"

namespace idmod_service {
namespace {

class LinuxLibrary : public LoadedLibrary {
 public:
  explicit LinuxLibrary(void* handle) : handle_(handle) {}
  ~LinuxLibrary() override { dlclose(handle_); }
  const ReaderLibrary& Calls() const override { return calls_; }
  ReaderLibrary calls_;

 private:
  void* handle_;
};

}  // namespace

LibraryLoad LoadReaderLibrary(const std::string& programFolderUtf8) {
  LibraryLoad load;
  const std::string candidates[] = {
      programFolderUtf8 + "/libidmod.so", programFolderUtf8 + "/../lib/libidmod.so",
      programFolderUtf8 + "/../lib/" IDMOD_LIBRARY_ARCHITECTURE "/libidmod.so.1"};
  std::string path;
  for (const std::string& candidate : candidates) {
    if (access(candidate.c_str(), F_OK) == 0) {
      path = candidate;
      break;
    }
  }
  if (path.empty()) {
    load.failure = "libidmod.so is neither in " + programFolderUtf8 + " nor in " +
                   programFolderUtf8 + "/../lib (nor libidmod.so.1 in " + programFolderUtf8 +
                   "/../lib/" IDMOD_LIBRARY_ARCHITECTURE ")";
    return load;
  }
  // Bound at once, so that a library missing a dependency fails here and not in a read. Never
  // unmapped: the faces' font and text libraries it brings keep process-long state that cannot be
  // unloaded safely, and the process ends soon after the service stops anyway.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (handle == nullptr) {
    const char* reason = dlerror();
    load.failure = path + " could not be loaded: " + (reason != nullptr ? reason : "unknown");
    return load;
  }
  auto library = std::make_unique<LinuxLibrary>(handle);
  std::string missing = BindReaderLibrary(
      library->calls_, [handle](const char* name) { return dlsym(handle, name); });
  if (!missing.empty()) {
    load.failure = path + " has no export " + missing;
    return load;
  }
  load.library = std::move(library);
  return load;
}

}  // namespace idmod_service
