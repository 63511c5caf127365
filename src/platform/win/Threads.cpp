// The export lock, thread identity and clocks with Win32.
#include <windows.h>

#include "platform/Platform.h"

namespace idmod {
namespace {

// The win32 thread model of the shipped DLL has no std::mutex: a critical section, initialised at
// process attach.
CRITICAL_SECTION g_exportLock;

}  // namespace

void InitExportLock() { InitializeCriticalSection(&g_exportLock); }
void DeleteExportLock() { DeleteCriticalSection(&g_exportLock); }
void EnterExportLock() { EnterCriticalSection(&g_exportLock); }
void LeaveExportLock() { LeaveCriticalSection(&g_exportLock); }

unsigned long CurrentThreadId() { return GetCurrentThreadId(); }

void SleepMilliseconds(unsigned int milliseconds) { Sleep(milliseconds); }
unsigned long long MonotonicMilliseconds() { return GetTickCount64(); }

UtcTime CurrentUtcTime() {
  SYSTEMTIME now;
  GetSystemTime(&now);
  return UtcTime{now.wYear,   now.wMonth,  now.wDay,         now.wHour,
                 now.wMinute, now.wSecond, now.wMilliseconds};
}

}  // namespace idmod
