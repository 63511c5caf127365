// Idmod.dll is loaded as any host loads it: from the program's own folder by its full path, its
// exports found by their plain names.
#include <windows.h>

#include "../core/CardFieldTable.h"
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

template <typename Slot>
bool Bind(HMODULE module, const char* name, Slot& slot, std::string& missing) {
  FARPROC address = GetProcAddress(module, name);
  if (address == nullptr) {
    if (missing.empty()) missing = name;
    return false;
  }
  slot = reinterpret_cast<Slot>(reinterpret_cast<void*>(address));
  return true;
}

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
  ReaderLibrary& c = library->calls_;
  std::string missing;
#define IDMOD_BIND(name) Bind(module, #name, c.name, missing)
  IDMOD_BIND(Idmod_GetVersion);
  IDMOD_BIND(Idmod_SetOption);
  IDMOD_BIND(Idmod_GetLastError);
  IDMOD_BIND(Idmod_FindReader);
  IDMOD_BIND(RDK_InitComm);
  IDMOD_BIND(RDK_CloseComm);
  IDMOD_BIND(RDK_FindCard);
  IDMOD_BIND(RDK_SelectCard);
  IDMOD_BIND(RDK_Authenticate);
  IDMOD_BIND(RDK_CardInPosition);
  IDMOD_BIND(RDK_Read_Content);
  IDMOD_BIND(RDK_GetSAMIDU);
  IDMOD_BIND(DecodeWltData);
  IDMOD_BIND(GetCertTypeU);
  IDMOD_BIND(GetSexCode);
  IDMOD_BIND(GetIssuesNum);
  IDMOD_BIND(Getbase64JpgData);
  IDMOD_BIND(Getbase64FrontBMPDataU);
  IDMOD_BIND(Getbase64backBMPDataU);
  IDMOD_BIND(GetFPDate);
#undef IDMOD_BIND
  size_t count = 0;
  const char* const* names = FieldExportNames(count);
  for (size_t i = 0; i < count; ++i) Bind(module, names[i], c.fields[names[i]], missing);
  if (!missing.empty()) {
    load.failure = "Idmod.dll in " + programFolderUtf8 + " has no export " + missing;
    return load;
  }
  load.library = std::move(library);
  return load;
}

}  // namespace idmod_service
