/*
 * Loads two shared libraries from one folder, the first chosen by flavour, and binds a table of
 * entry points from both. Load passes Lookup to BindEntryPoints with the two handles as its
 * context.
 */
#include "posix/PosixModuleLibrary.h"

#include <dlfcn.h>

#include <cstdio>

#include "posix/PosixPaths.h"
#include "shell/HostText.h"

namespace idmod {
namespace {

const wchar_t* FileName(ModuleFlavour flavour) {
  return flavour == ModuleFlavour::Serial ? L"libsdtapi_D.so" : L"libsdtapi_U.so";
}

void* Lookup(void* context, ModuleSource source, const char* name) {
  auto* modules = static_cast<void**>(context);
  void* module = modules[source == ModuleSource::Reader ? 0 : 1];
  return module ? dlsym(module, name) : nullptr;
}

// Local binding: the vendor's symbols never resolve another library's, nor ours theirs.
void* Open(const std::wstring& path) {
  return dlopen(NativePath(path).c_str(), RTLD_NOW | RTLD_LOCAL);
}

}  // namespace

bool PosixModuleLibrary::Load(ModuleFlavour flavour) {
  // An open handle is kept, even after a failed Load, so a later call opens just what is missing;
  // another flavour takes effect after Unload.
  if (reader_ == nullptr) reader_ = Open(JoinPath(folder_, FileName(flavour)));
  if (photo_ == nullptr) photo_ = Open(JoinPath(folder_, L"libWltRS.so"));
  void* modules[2] = {reader_, photo_};
  const char* missing = nullptr;
  if (BindEntryPoints(&Lookup, modules, entry_, missing)) return true;
  if (showMessages_ == nullptr || *showMessages_) {
    std::fprintf(stderr, "Could not get %s address!\n", missing);
  }
  return false;
}

void PosixModuleLibrary::Unload() {
  // The entries point into the modules, so they are cleared before dlclose can unmap that code.
  entry_ = ModuleEntryPoints{};
  if (reader_ != nullptr) {
    dlclose(reader_);
    reader_ = nullptr;
  }
  if (photo_ != nullptr) {
    dlclose(photo_);
    photo_ = nullptr;
  }
}

}  // namespace idmod
