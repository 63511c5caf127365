#include <windows.h>

#include "platform/LibraryHooks.h"
#include "platform/Platform.h"
#include "platform/win/RuntimeRelease.h"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      DisableThreadLibraryCalls(instance);
      idmod::InitExportLock();
      try {
        idmod::LoadLibraryState(instance);
      } catch (...) {
        // The load always succeeds; the first export that needs the reader
        // modules tries again.
      }
      break;
    case DLL_PROCESS_DETACH:
      // At process exit (reserved non-null) other libraries may already be
      // gone and the loader lock is held: free nothing and call no one.
      if (reserved == nullptr) {
        try {
          idmod::UnloadLibraryState();
        } catch (...) {
        }
        idmod::DeleteExportLock();
        idmod::ReleaseCppRuntime();
      }
      break;
    default:
      break;
  }
  return TRUE;
}
