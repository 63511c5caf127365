#include "shell/Threads.h"

#include <unistd.h>

#include <mutex>

namespace idmod {
namespace {

// Recursive, as a Windows critical section is. Constant-initialised, so it is ready before any
// constructor of the library runs.
std::recursive_mutex g_exportLock;

std::recursive_mutex& ExportLock() { return g_exportLock; }

}  // namespace

void InitExportLock() { ExportLock(); }
void DeleteExportLock() {}
void EnterExportLock() { ExportLock().lock(); }
void LeaveExportLock() { ExportLock().unlock(); }

unsigned long CurrentThreadId() { return static_cast<unsigned long>(gettid()); }

}  // namespace idmod
