// The process-wide lock that serialises every export, and the identity of the calling thread that
// keys its last error.
#pragma once

namespace idmod {

// Initialised at load (Windows: process attach), deleted at an explicit unload.
void InitExportLock();
void DeleteExportLock();
void EnterExportLock();
void LeaveExportLock();

unsigned long CurrentThreadId();

// A wait on the calling thread, and a clock for deadlines that no change of the system time moves.
void SleepMilliseconds(unsigned int milliseconds);
unsigned long long MonotonicMilliseconds();

}  // namespace idmod
