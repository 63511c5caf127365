/*
 * Loads two DLLs from one folder, binds their entry points through a lookup callback, and frees
 * both modules on Unload.
 */
#include "win/WinModuleLibrary.h"

#include <string>

namespace idmod {
namespace {

const wchar_t* FileName(ModuleFlavour flavour) {
  return flavour == ModuleFlavour::Serial ? L"sdtapi_D.dll" : L"sdtapi_U.dll";
}

// The context is Load's two-element array, so the reader must stay at index 0 and the photo
// decoder at 1. A module that did not load gives null for its names.
void* Lookup(void* context, ModuleSource source, const char* name) {
  auto* modules = static_cast<HMODULE*>(context);
  HMODULE module = modules[source == ModuleSource::Reader ? 0 : 1];
  return module ? reinterpret_cast<void*>(GetProcAddress(module, name)) : nullptr;
}

void ReportMissingEntry(const char* name) {
  std::wstring text = L"Could not get ";
  for (const char* c = name; *c != '\0'; ++c) text += static_cast<wchar_t>(*c);
  text += L" address!";
  MessageBoxW(nullptr, text.c_str(), L"", MB_OK);
}

}  // namespace

bool WinModuleLibrary::Load(ModuleFlavour flavour) {
  // A handle already held is kept, so another flavour takes effect only after Unload.
  if (reader_ == nullptr) reader_ = LoadLibraryW((folder_ + L"\\" + FileName(flavour)).c_str());
  if (photo_ == nullptr) photo_ = LoadLibraryW((folder_ + L"\\WltRS.dll").c_str());
  HMODULE modules[2] = {reader_, photo_};
  const char* missing = nullptr;
  if (BindEntryPoints(&Lookup, modules, entry_, missing)) return true;
  if (showMessages_ == nullptr || *showMessages_) ReportMissingEntry(missing);
  return false;
}

void WinModuleLibrary::Unload() {
  // Cleared first, because the entries point into the modules freed below.
  entry_ = ModuleEntryPoints{};
  if (reader_ != nullptr) {
    FreeLibrary(reader_);
    reader_ = nullptr;
  }
  if (photo_ != nullptr) {
    FreeLibrary(photo_);
    photo_ = nullptr;
  }
}

}  // namespace idmod
