#include "core/shell/MemoryProbe.h"

#include <windows.h>

#include "core/shell/MemoryRegionWalk.h"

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

MemoryRegion QueryRegion(uintptr_t address) {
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

}  // namespace

MemoryRegion HostMemoryProbe::RegionHolding(uintptr_t address) {
  if (known_.size == 0 || address < known_.base || address - known_.base >= known_.size) {
    known_ = QueryRegion(address);
  }
  return known_;
}

bool HostMemoryProbe::Writable(const void* start, size_t length) {
  return RangeGrants(start, length, RegionAccess::kReadWrite,
                     [this](uintptr_t address) { return RegionHolding(address); });
}

bool HostMemoryProbe::Readable(const void* start, size_t length) {
  return RangeGrants(start, length, RegionAccess::kRead,
                     [this](uintptr_t address) { return RegionHolding(address); });
}

bool HostRangeWritable(const void* start, size_t length) {
  return RangeGrants(start, length, RegionAccess::kReadWrite, QueryRegion);
}

bool HostRangeReadable(const void* start, size_t length) {
  return RangeGrants(start, length, RegionAccess::kRead, QueryRegion);
}

bool HostTextLength(const char* text, size_t& length) {
  return text != nullptr && MeasureZeroTerminated(text, length, QueryRegion);
}

}  // namespace idmod
