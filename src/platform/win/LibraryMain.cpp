#include <windows.h>

#include "platform/LibraryHooks.h"
#include "platform/win/RuntimeRelease.h"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      DisableThreadLibraryCalls(instance);
      idmod::OnLibraryLoad(instance);
      break;
    case DLL_PROCESS_DETACH:
      // At process exit (reserved non-null) other libraries may already be
      // gone and the loader lock is held: free nothing and call no one.
      if (reserved == nullptr) {
        idmod::OnLibraryUnload();
        idmod::ReleaseCppRuntime();
      }
      break;
    default:
      break;
  }
  return TRUE;
}
