#include "core/shell/Threads.h"

#include <windows.h>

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

}  // namespace idmod
