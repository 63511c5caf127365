/*
 * Walks the import table of a loaded PE image to find one function imported by name, then swaps
 * the address in its slot. The constructor remembers the slot and its old value, and the
 * destructor writes that value back. If nothing matches, no slot is stored and both ends leave the
 * module unchanged.
 */
#include "ImportHook.h"

#include <cstdint>
#include <cstring>

namespace idmod::test {
namespace {

// The page holding the slot may be read-only, so it is made writable for the one store and then
// given its former protection again.
void WriteSlot(void** slot, void* value) {
  DWORD old = 0;
  VirtualProtect(slot, sizeof(void*), PAGE_READWRITE, &old);
  *slot = value;
  VirtualProtect(slot, sizeof(void*), old, &old);
}

}  // namespace

ImportHook::ImportHook(HMODULE module, const char* importedDll, const char* function,
                       void* replacement) {
  if (module == nullptr) return;
  auto* base = reinterpret_cast<uint8_t*>(module);
  auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& directory =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (directory.VirtualAddress == 0) return;
  for (auto* entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
       entry->Name != 0; ++entry) {
    if (_stricmp(reinterpret_cast<const char*>(base + entry->Name), importedDll) != 0) continue;
    // The loader overwrites the FirstThunk array with addresses, so names come from the parallel
    // OriginalFirstThunk array when there is one. Both pointers advance together, so the name at
    // index 3 belongs to the slot at index 3.
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(
        base + (entry->OriginalFirstThunk ? entry->OriginalFirstThunk : entry->FirstThunk));
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      // An import by ordinal carries no name to compare.
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) != 0) continue;
      slot_ = reinterpret_cast<void**>(&slots->u1.Function);
      original_ = *slot_;
      WriteSlot(slot_, replacement);
      return;
    }
  }
}

ImportHook::~ImportHook() {
  // The slot lies inside the module's image, so the module must still be loaded when the hook is
  // destroyed.
  if (slot_ != nullptr) WriteSlot(slot_, original_);
}

}  // namespace idmod::test
