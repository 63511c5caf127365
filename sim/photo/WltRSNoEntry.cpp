// A photo decoder library that loads but exports neither GetBmp nor unpack, for tests of the
// reader library's refusal to bind it.
#if defined(_WIN32)
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE /*instance*/, DWORD /*reason*/, LPVOID /*reserved*/) { return TRUE; }
#else
// One symbol of its own, so that the library has something to load.
extern "C" __attribute__((visibility("default"))) int WltRSNoEntryPoints() { return 0; }
#endif
