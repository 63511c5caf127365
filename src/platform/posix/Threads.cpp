// The export lock, thread identity and clocks on Linux.
#include <time.h>
#include <unistd.h>

#include <mutex>

#include "platform/Platform.h"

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

void SleepMilliseconds(unsigned int milliseconds) {
  timespec pause{static_cast<time_t>(milliseconds / 1000),
                 static_cast<long>(milliseconds % 1000) * 1000000L};
  while (nanosleep(&pause, &pause) != 0) {
  }
}

unsigned long long MonotonicMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<unsigned long long>(now.tv_sec) * 1000u +
         static_cast<unsigned long long>(now.tv_nsec) / 1000000u;
}

UtcTime CurrentUtcTime() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm utc{};
  gmtime_r(&now.tv_sec, &utc);
  return UtcTime{utc.tm_year + 1900,
                 utc.tm_mon + 1,
                 utc.tm_mday,
                 utc.tm_hour,
                 utc.tm_min,
                 utc.tm_sec,
                 static_cast<int>(now.tv_nsec / 1000000)};
}

}  // namespace idmod
