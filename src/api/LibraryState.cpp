#include "api/LibraryState.h"

#include "api/ModuleFolder.h"
#include "carddata/CountryTable.h"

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

void LoadLibraryState(HMODULE module) {
  LibraryState& state = State();
  state.module = module;
  if (state.session) return;
  state.moduleFolder = GetModuleFolder(module);
  state.PhotoWltPath = state.moduleFolder + L"\\xp.wlt";
  state.PhotoBmpPath = state.moduleFolder + L"\\zp.bmp";
  state.TextExportPath = state.moduleFolder + L"\\wz.txt";
  state.FingerprintPath = state.moduleFolder + L"\\fp.dat";
  state.session = std::make_unique<ReaderSession>(state.moduleFolder, module);
}

void UnloadLibraryState() {
  LibraryState& state = State();
  if (state.session) {
    state.session->ClosePort();
    state.session.reset();
  }
  state.CurrentRecord.reset();
  state.ContentValid = false;
  ReleaseCountryTable();
  delete g_state;
  g_state = nullptr;
}

}  // namespace idmod
