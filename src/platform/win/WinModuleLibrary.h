// The reader module ("sdtapi_U.dll" or "sdtapi_D.dll") and the photo decoder
// ("WltRS.dll"), loaded from the library's own folder with LoadLibraryW and bound
// with GetProcAddress.
#pragma once

#include <windows.h>

#include <string>

#include "core/reader/ModuleLibrary.h"

namespace idmod {

class WinModuleLibrary : public ModuleLibrary {
 public:
  // `showMessages` is consulted at each binding; it outlives the library.
  WinModuleLibrary(std::wstring folder, const bool* showMessages)
      : folder_(std::move(folder)), showMessages_(showMessages) {}
  WinModuleLibrary(const WinModuleLibrary&) = delete;
  WinModuleLibrary& operator=(const WinModuleLibrary&) = delete;
  ~WinModuleLibrary() override { Unload(); }

  // A missing required entry point shows "Could not get <name> address!"
  // unless messages are off.
  bool Load(ModuleFlavour flavour) override;
  void Unload() override;
  const ModuleEntryPoints& Entry() const override { return entry_; }
  std::wstring FailureDescription() const override { return failure_; }

 private:
  std::wstring folder_;
  const bool* showMessages_;
  HMODULE reader_ = nullptr;
  HMODULE photo_ = nullptr;
  ModuleEntryPoints entry_;
  DWORD readerError_ = 0;  // LoadLibraryW's error for the reader module that did not load
  DWORD photoError_ = 0;
  std::wstring failure_;
};

}  // namespace idmod
