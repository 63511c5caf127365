#include "shell/Threads.h"

#include <unistd.h>

#include <mutex>

namespace idmod {
namespace {

// Recursive, as a Windows critical section is. A function-local static needs no initialisation
// order at load and is never destroyed before a late export.
std::recursive_mutex& ExportLock() {
  static auto* lock = new std::recursive_mutex;
  return *lock;
}

}  // namespace

void InitExportLock() { ExportLock(); }
void DeleteExportLock() {}
void EnterExportLock() { ExportLock().lock(); }
void LeaveExportLock() { ExportLock().unlock(); }

unsigned long CurrentThreadId() { return static_cast<unsigned long>(gettid()); }

}  // namespace idmod
