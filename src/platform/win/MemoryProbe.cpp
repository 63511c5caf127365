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

// The committed part of the calling thread's stack, from the lowest committed page (the guard
// page lies below it) to the stack's top, as the thread's own information block keeps it: read
// and write without a query. The one thing not seen is a page of it that the host itself made
// read-only, inaccessible or a guard page of its own.
const NT_TIB* CallingThreadBlock() {
  // The block's Self field, read the way NtCurrentTeb does (whose header form trips GCC's array
  // bounds warning).
  NT_TIB* self = nullptr;
#if defined(_WIN64)
  __asm__("movq %%gs:0x30, %0" : "=r"(self));
#else
  __asm__("movl %%fs:0x18, %0" : "=r"(self));
#endif
  return self;
}

bool OnCallingThreadStack(uintptr_t address, MemoryRegion& region) {
  const NT_TIB* block = CallingThreadBlock();
  const auto low = reinterpret_cast<uintptr_t>(block->StackLimit);
  const auto high = reinterpret_cast<uintptr_t>(block->StackBase);
  if (address < low || address >= high) return false;
  region.base = low;
  region.size = high - low;
  region.access = RegionAccess::kReadWrite;
  return true;
}

}  // namespace

MemoryRegion QueryMemoryRegion(uintptr_t address) {
  MEMORY_BASIC_INFORMATION info = {};
  MemoryRegion region;
  if (OnCallingThreadStack(address, region)) return region;
  if (VirtualQuery(reinterpret_cast<const void*>(address), &info, sizeof info) != sizeof info) {
    return region;
  }
  region.base = reinterpret_cast<uintptr_t>(info.BaseAddress);
  region.size = info.RegionSize;
  region.access = AccessOf(info);
  return region;
}

// The region query itself answers for the stack, from the thread's information block.
bool RangeOnCallingThreadStack(const void*, size_t) { return false; }

RegionQuery MemoryRegionQuery() { return RegionQuery::kPerAddress; }

KernelCopy CopyRangeThroughKernel(const void*, size_t, bool) { return KernelCopy::kUnavailable; }

size_t MemoryPageSize() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwPageSize;
}

}  // namespace idmod
