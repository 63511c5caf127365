#include "ProcessCounters.h"

#include <windows.h>
// After windows.h, which it builds on.
#include <psapi.h>

#include <vector>

namespace idmod::test {

int64_t PrivateBytes() {
  PROCESS_MEMORY_COUNTERS_EX counters = {};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(),
                            reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                            sizeof counters)) {
    return -1;
  }
  const SIZE_T bytes = counters.PrivateUsage != 0 ? counters.PrivateUsage : counters.PagefileUsage;
  return static_cast<int64_t>(bytes);
}

size_t FreeTlsSlots() {
  std::vector<DWORD> taken;
  for (DWORD slot = TlsAlloc(); slot != TLS_OUT_OF_INDEXES; slot = TlsAlloc())
    taken.push_back(slot);
  for (DWORD slot : taken) TlsFree(slot);
  return taken.size();
}

}  // namespace idmod::test
