// Load and unload of the photo decoder library: an explicit unload hands back what the C++
// runtime linked into it holds, so a host that reloads it many times stays flat.
#include <windows.h>

#include "SimulatedRuntime.h"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
  if (reason == DLL_PROCESS_DETACH && reserved == nullptr) idmod::sim::ReleaseCppRuntime();
  return TRUE;
}
