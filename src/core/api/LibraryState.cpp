#include "core/api/LibraryState.h"

#include "core/api/CallLog.h"
#include "core/api/LastError.h"
#include "core/api/Options.h"
#include "core/files/OutputFiles.h"
#include "core/reader/ModuleLoader.h"
#include "platform/HostText.h"
#include "platform/Platform.h"

namespace idmod {

namespace {

// Created at load and deleted by an explicit unload; at process exit it is
// left to the operating system, so no destructor calls out of the library
// under the loader lock.
LibraryState* g_state = nullptr;

}  // namespace

LibraryState& State() {
  if (g_state == nullptr) g_state = new LibraryState;
  return *g_state;
}

void LoadLibraryState(void* module) {
  LibraryState& state = State();
  state.module = module;
  if (state.session) return;
  state.libraryFolder = GetLibraryFolder(module);
  UseOutputFolder(state.libraryFolder);
}

void UseOutputFolder(const std::wstring& folder) {
  LibraryState& state = State();
  state.outputFolder = folder;
  state.PhotoWltPath = JoinPath(folder, L"xp.wlt");
  state.PhotoBmpPath = JoinPath(folder, L"zp.bmp");
  state.TextExportPath = JoinPath(folder, L"wz.txt");
  state.FingerprintPath = JoinPath(folder, L"fp.dat");
}

bool EnsureOutputFolder() {
  const LibraryState& state = State();
  return state.outputFolder == state.libraryFolder || CreateFolderPath(state.outputFolder);
}

ReaderSession* Session() {
  LibraryState& state = State();
  if (!state.session) {
    ReadIniOptions();
    state.session = std::make_unique<ReaderSession>(MakeReaderModules(
        state.readerModuleFolder.empty() ? state.libraryFolder : state.readerModuleFolder,
        &state.messages));
  }
  return state.session.get();
}

void OnLibraryLoad(void* module) noexcept {
  InitExportLock();
  try {
    LoadLibraryState(module);
  } catch (...) {
    // The load always succeeds; the first export that needs the reader modules tries again.
  }
}

void OnLibraryUnload() noexcept {
  try {
    UnloadLibraryState();
  } catch (...) {
  }
  DeleteExportLock();
}

void UnloadLibraryState() {
  LibraryState& state = State();
  if (state.session) {
    state.session->ClosePort();
    state.session.reset();
  }
  state.CurrentRecord.reset();
  state.ContentValid = false;
  ResetOutputFiles();
  ForgetAllFailures();
  CloseCallLog();
  delete g_state;
  g_state = nullptr;
}

}  // namespace idmod
