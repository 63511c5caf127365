#include "platform/posix/PosixModuleLibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "platform/posix/PosixPaths.h"
#include "core/shell/HostText.h"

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

std::string LastDlError() {
  const char* error = dlerror();
  return error != nullptr ? error : "";
}

}  // namespace

bool PosixModuleLibrary::Load(ModuleFlavour flavour) {
  if (reader_ == nullptr) {
    reader_ = Open(JoinPath(folder_, FileName(flavour)));
    readerError_ = reader_ == nullptr ? LastDlError() : std::string();
  }
  if (photo_ == nullptr) {
    photo_ = Open(JoinPath(folder_, L"libWltRS.so"));
    photoError_ = photo_ == nullptr ? LastDlError() : std::string();
  }
  void* modules[2] = {reader_, photo_};
  MissingEntryPoint missing;
  // Only the lookups' own errors count.
  dlerror();
  if (BindEntryPoints(&Lookup, modules, entry_, missing)) {
    failure_.clear();
    reported_.clear();
    return true;
  }
  const bool fromReader = missing.source == ModuleSource::Reader;
  if ((fromReader ? reader_ : photo_) == nullptr) {
    // dlopen's error names the file and what the system found wrong with it.
    failure_ = WidePath(fromReader ? readerError_ : photoError_);
  } else {
    std::string names = missing.name;
    if (missing.fallback != nullptr) names += std::string(" or ") + missing.fallback;
    failure_ = WidePath("no entry point " + names + ": " + LastDlError());
  }
  const std::string line = std::string("Could not get ") + missing.name + " address!";
  if ((showMessages_ == nullptr || *showMessages_) && line != reported_) {
    std::fprintf(stderr, "%s\n", line.c_str());
    reported_ = line;
  }
  return false;
}

void PosixModuleLibrary::Unload() {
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
