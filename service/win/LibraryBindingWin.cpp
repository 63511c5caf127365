// Idmod.dll is loaded as any host loads it: from the program's own folder by its full path, its
// exports found by their plain names.
#include <windows.h>

#include "../core/ReaderLibrary.h"
#include "WideText.h"

namespace idmod_service {
namespace {

class WinLibrary : public LoadedLibrary {
 public:
  explicit WinLibrary(HMODULE module) : module_(module) {}
  ~WinLibrary() override { FreeLibrary(module_); }
  const ReaderLibrary& Calls() const override { return calls_; }
  ReaderLibrary calls_;

 private:
  HMODULE module_;
};

}  // namespace

LibraryLoad LoadReaderLibrary(const std::string& programFolderUtf8) {
  LibraryLoad load;
  std::wstring path = Widen(programFolderUtf8) + L"\\Idmod.dll";
  HMODULE module = LoadLibraryW(path.c_str());
  if (module == nullptr) {
    load.failure = "Idmod.dll could not be loaded from " + programFolderUtf8 + " (error " +
                   std::to_string(GetLastError()) + ")";
    return load;
  }
  auto library = std::make_unique<WinLibrary>(module);
  // GetProcAddress's result is a function's address, kept as one in the table.
  std::string missing = BindReaderLibrary(library->calls_, [module](const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(module, name));
  });
  if (!missing.empty()) {
    load.failure = "Idmod.dll in " + programFolderUtf8 + " has no export " + missing;
    return load;
  }
  load.library = std::move(library);
  return load;
}

}  // namespace idmod_service
