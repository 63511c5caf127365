#include "api/LibraryState.h"

#include "api/ModuleFolder.h"

namespace idmod {

LibraryState& State() {
  // Deliberately never destroyed: at process exit the operating system takes
  // everything back, and our unload runs from the detach hook instead.
  static LibraryState* state = new LibraryState;
  return *state;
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
}

}  // namespace idmod
