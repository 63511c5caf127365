// The reader module ("libsdtapi_U.so" or "libsdtapi_D.so") and the photo decoder
// ("libWltRS.so"), loaded from the library's folder with dlopen and bound with dlsym through the
// same entry-point table as on Windows.
#pragma once

#include <string>

#include "reader/ModuleLibrary.h"

namespace idmod {

class PosixModuleLibrary : public ModuleLibrary {
 public:
  // `showMessages` is consulted at each binding; it outlives the library.
  PosixModuleLibrary(std::wstring folder, const bool* showMessages)
      : folder_(std::move(folder)), showMessages_(showMessages) {}
  PosixModuleLibrary(const PosixModuleLibrary&) = delete;
  PosixModuleLibrary& operator=(const PosixModuleLibrary&) = delete;
  ~PosixModuleLibrary() override { Unload(); }

  // A missing required entry point is reported as one line "Could not get <name> address!" on
  // standard error unless messages are off; there is no message box on Linux.
  bool Load(ModuleFlavour flavour) override;
  void Unload() override;
  const ModuleEntryPoints& Entry() const override { return entry_; }

 private:
  std::wstring folder_;
  const bool* showMessages_;
  void* reader_ = nullptr;
  void* photo_ = nullptr;
  ModuleEntryPoints entry_;
};

}  // namespace idmod
