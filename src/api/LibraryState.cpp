#include "api/LibraryState.h"

#include "api/CallLog.h"
#include "api/LastError.h"
#include "api/Options.h"
#include "carddata/CountryTable.h"
#include "win/ModuleFolder.h"
#include "win/OutputFiles.h"
#include "win/WinModuleLibrary.h"

namespace idmod {

namespace {

// Created at load and deleted by an explicit unload; at process exit it is
// left to the operating system, so no destructor calls out of the library
// under the loader lock.
LibraryState* g_state = nullptr;

CRITICAL_SECTION g_exportLock;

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
  UseOutputFolder(state.moduleFolder);
}

void UseOutputFolder(const std::wstring& folder) {
  LibraryState& state = State();
  state.outputFolder = folder;
  state.PhotoWltPath = folder + L"\\xp.wlt";
  state.PhotoBmpPath = folder + L"\\zp.bmp";
  state.TextExportPath = folder + L"\\wz.txt";
  state.FingerprintPath = folder + L"\\fp.dat";
}

ReaderSession* SessionOnDemand() {
  LibraryState& state = State();
  if (!state.session) {
    ReadIniOptions();
    state.session = std::make_unique<ReaderSession>(
        std::make_unique<WinModuleLibrary>(state.moduleFolder, &state.messages));
  }
  return state.session.get();
}

PipelineBuffers& PipelineBuffersOnDemand() {
  LibraryState& state = State();
  if (!state.pipelineBuffers) state.pipelineBuffers = MakePipelineBuffers();
  return *state.pipelineBuffers;
}

void InitExportLock() { InitializeCriticalSection(&g_exportLock); }
void DeleteExportLock() { DeleteCriticalSection(&g_exportLock); }
void EnterExportLock() { EnterCriticalSection(&g_exportLock); }
void LeaveExportLock() { LeaveCriticalSection(&g_exportLock); }

void UnloadLibraryState() {
  LibraryState& state = State();
  if (state.session) {
    state.session->ClosePort();
    state.session.reset();
  }
  state.pipelineBuffers.reset();
  state.CurrentRecord.reset();
  state.ContentValid = false;
  ReleaseCountryTable();
  ResetOutputFiles();
  ForgetAllFailures();
  CloseCallLog();
  // Comes last, because `state` above refers to this object.
  delete g_state;
  g_state = nullptr;
}

}  // namespace idmod
