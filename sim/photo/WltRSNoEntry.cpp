// A photo decoder library that loads but exports neither GetBmp nor unpack, for tests of the
// reader library's refusal to bind it.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE /*instance*/, DWORD /*reason*/, LPVOID /*reserved*/) { return TRUE; }
