// Process-wide state of the library, from load to unload. Hosts call the
// exports from one thread at a time, so none of it is locked.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "carddata/CardRecord.h"
#include "reader/ReaderSession.h"

namespace idmod {

struct LibraryState {
  HMODULE module = nullptr;  // this library's own instance handle
  std::unique_ptr<ReaderSession> session;
  std::unique_ptr<CardRecord> CurrentRecord;
  bool ContentValid = false;
  std::wstring moduleFolder;
  std::wstring PhotoWltPath;
  std::wstring PhotoBmpPath;
  std::wstring TextExportPath;
  std::wstring FingerprintPath;
  ULONG_PTR GdiplusToken = 0;
};

LibraryState& State();

// Load and unload hooks, run at process attach and at an explicit unload.
void LoadLibraryState(HMODULE module);
void UnloadLibraryState();

}  // namespace idmod
