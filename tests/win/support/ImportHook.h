// Replaces one imported function in one loaded module's import table, so a
// test can count or answer the calls that module makes to the system (GDI+
// starts, message boxes) without touching any other caller. The original
// entry is restored when the hook goes.
#pragma once

#include <windows.h>

namespace idmod::test {

class ImportHook {
 public:
  // `importedDll` is matched without regard to case ("gdiplus.dll").
  ImportHook(HMODULE module, const char* importedDll, const char* function, void* replacement);
  ~ImportHook();
  ImportHook(const ImportHook&) = delete;
  ImportHook& operator=(const ImportHook&) = delete;

  bool Installed() const { return slot_ != nullptr; }
  // The function the import table held before.
  void* Original() const { return original_; }

 private:
  void** slot_ = nullptr;
  void* original_ = nullptr;
};

}  // namespace idmod::test
