// The reader module ("sdtapi_U" or "sdtapi_D") and the photo decoder ("WltRS"), loaded from one
// folder through the platform's library loader and bound through the entry-point table.
#pragma once

#include <memory>
#include <string>

#include "core/reader/ModuleLibrary.h"

namespace idmod {

class ModuleLoader : public ModuleLibrary {
 public:
  // `showMessages` is consulted at each binding; it outlives the loader.
  ModuleLoader(std::wstring folder, const bool* showMessages)
      : folder_(std::move(folder)), showMessages_(showMessages) {}
  ModuleLoader(const ModuleLoader&) = delete;
  ModuleLoader& operator=(const ModuleLoader&) = delete;
  ~ModuleLoader() override { Unload(); }

  // A missing required entry point is warned of as "Could not get <name> address!" unless
  // messages are off (platform/Platform.h says how each platform shows it).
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
  std::wstring readerError_;  // the system's words for the reader module that did not load
  std::wstring photoError_;
  std::wstring failure_;
  std::string reported_;  // the warning last shown for a failed binding
};

// The reader-module flavours and the photo decoder in `folder`.
std::unique_ptr<ModuleLibrary> MakeReaderModules(const std::wstring& folder,
                                                 const bool* showMessages);

}  // namespace idmod
