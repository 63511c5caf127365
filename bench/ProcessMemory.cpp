#include "ProcessMemory.h"

#include <windows.h>
// After windows.h, which it builds on.
#include <psapi.h>

namespace idmod::bench {

int64_t PrivateBytes() {
  PROCESS_MEMORY_COUNTERS_EX counters = {};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(),
                            reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                            sizeof counters)) {
    return -1;
  }
  // Windows reports the commit charge twice, as PrivateUsage and as PagefileUsage; wine fills in
  // only the second.
  const SIZE_T bytes = counters.PrivateUsage != 0 ? counters.PrivateUsage : counters.PagefileUsage;
  return static_cast<int64_t>(bytes);
}

}  // namespace idmod::bench
