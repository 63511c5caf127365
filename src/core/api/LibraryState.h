// Process-wide state of the library, from load to unload. Every export runs
// under one process-wide lock (ExportGuard.h), so hosts with several threads
// see whole cards.
#pragma once

#include <memory>
#include <string>

#include "core/kinds/CardRecord.h"
#include "core/reader/ReaderSession.h"
#include "platform/LibraryHooks.h"
#include "platform/Platform.h"

namespace idmod {

struct LibraryState {
  // This library as the platform names it: its instance handle on Windows, an address inside it
  // on Linux.
  void* module = nullptr;
  // Created by the first export that needs the reader modules, never inside
  // DllMain: loading a library or showing a window under the loader lock can
  // hang the host.
  std::unique_ptr<ReaderSession> session;
  std::unique_ptr<CardRecord> CurrentRecord;
  bool ContentValid = false;
  std::wstring libraryFolder;
  // Where reads put their files: the library's own folder unless OutputFolder names another.
  std::wstring outputFolder;
  // Where the reader module and photo decoder are loaded from (ModuleFolder); empty: libraryFolder.
  std::wstring readerModuleFolder;
  std::wstring PhotoWltPath;
  std::wstring PhotoBmpPath;
  std::wstring TextExportPath;
  std::wstring FingerprintPath;
  // Messages=0: a missing module is reported by codes and the last error only.
  bool messages = true;
  // Faces=0: mode-1 reads neither draw nor encode the faces.
  bool faces = true;
  // The current card's mode-1 read left its faces out (Faces=0), so the face accessors have none.
  bool facesSkipped = false;
  // Idmod.ini is read once, before the modules are first bound.
  bool iniOptionsRead = false;
};

LibraryState& State();

// Load and unload of the state, run by the platform's hooks (platform/LibraryHooks.h) at process
// attach and at an explicit unload. The load only records the library's own folder and paths.
void LoadLibraryState(void* module);
void UnloadLibraryState();
// The reader session, created (and the reader modules bound) by the first export that asks for
// it; null only when it could not be created.
ReaderSession* Session();
// Makes `folder` the output folder and builds the four file paths in it.
void UseOutputFolder(const std::wstring& folder);
// Makes the output folder (with its parents) before a read writes into it; false when it cannot be.
bool EnsureOutputFolder();

}  // namespace idmod
