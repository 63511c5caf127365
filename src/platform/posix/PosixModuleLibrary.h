// The reader module ("libsdtapi_U.so" or "libsdtapi_D.so") and the photo decoder
// ("libWltRS.so"), loaded from the library's folder with dlopen and bound with dlsym through the
// same entry-point table as on Windows.
#pragma once

#include <string>

#include "core/reader/ModuleLibrary.h"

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
  // standard error unless messages are off, naming it as the library exports it; there is no
  // message box on Linux. A binding that fails again for the same piece prints no second line.
  bool Load(ModuleFlavour flavour) override;
  void Unload() override;
  const ModuleEntryPoints& Entry() const override { return entry_; }
  std::wstring FailureDescription() const override { return failure_; }

 private:
  std::wstring folder_;
  const bool* showMessages_;
  void* reader_ = nullptr;
  void* photo_ = nullptr;
  ModuleEntryPoints entry_;
  std::string readerError_;  // dlopen's error for the reader module that did not load
  std::string photoError_;
  std::wstring failure_;
  std::string reported_;  // the line last printed for a failed binding
};

}  // namespace idmod
