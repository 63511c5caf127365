// The protection of the host's pages, by VirtualQuery.
#include <windows.h>

#include "platform/Platform.h"

namespace idmod {
namespace {

RegionAccess AccessOf(const MEMORY_BASIC_INFORMATION& info) {
  if (info.State != MEM_COMMIT || (info.Protect & (PAGE_GUARD | PAGE_NOACCESS)) != 0) {
    return RegionAccess::kNone;
  }
  // The caching modifiers do not change what may be done with the page.
  switch (info.Protect & ~static_cast<DWORD>(PAGE_NOCACHE | PAGE_WRITECOMBINE)) {
    case PAGE_READWRITE:
    case PAGE_WRITECOPY:
    case PAGE_EXECUTE_READWRITE:
    case PAGE_EXECUTE_WRITECOPY:
      return RegionAccess::kReadWrite;
    case PAGE_READONLY:
    case PAGE_EXECUTE_READ:
      return RegionAccess::kRead;
    default:
      return RegionAccess::kNone;
  }
}

}  // namespace

MemoryRegion QueryMemoryRegion(uintptr_t address) {
  MEMORY_BASIC_INFORMATION info = {};
  MemoryRegion region;
  if (VirtualQuery(reinterpret_cast<const void*>(address), &info, sizeof info) != sizeof info) {
    return region;
  }
  region.base = reinterpret_cast<uintptr_t>(info.BaseAddress);
  region.size = info.RegionSize;
  region.access = AccessOf(info);
  return region;
}

RegionQuery MemoryRegionQuery() { return RegionQuery::kPerAddress; }

KernelCopy CopyRangeThroughKernel(const void*, size_t, bool) { return KernelCopy::kUnavailable; }

size_t MemoryPageSize() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwPageSize;
}

}  // namespace idmod
