// The reader module ("sdtapi_U" or "sdtapi_D") and the photo decoder ("WltRS"), loaded from one
// folder through the platform's library loader and bound through the entry-point table.
#pragma once

#include <memory>
#include <string>

#include "core/reader/ModuleLibrary.h"
#include "platform/Platform.h"
#include "platform/UniqueHandle.h"

namespace idmod {

struct LoadedLibraryTraits {
  using Handle = void*;
  static constexpr Handle kInvalid = nullptr;
  static void Close(Handle library) { CloseLibrary(library); }
};
using LoadedLibrary = UniqueHandle<LoadedLibraryTraits>;

class ModuleLoader : public ModuleLibrary {
 public:
  // `showMessages` is consulted at each binding; it outlives the loader.
  ModuleLoader(std::wstring folder, const bool* showMessages);
  ModuleLoader(const ModuleLoader&) = delete;
  ModuleLoader& operator=(const ModuleLoader&) = delete;
  ~ModuleLoader() override;

  // A missing required entry point is warned of as "Could not get <name> address!" unless
  // messages are off (platform/Platform.h says how each platform shows it).
  bool Load(ModuleFlavour flavour) override;
  void Unload() override;
  const ModuleEntryPoints& Entry() const override;
  std::wstring FailureDescription() const override;

 private:
  std::wstring folder_;
  const bool* showMessages_;
  LoadedLibrary reader_;
  LoadedLibrary photo_;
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
