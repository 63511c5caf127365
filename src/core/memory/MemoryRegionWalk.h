// Checking a host's memory range region by region from a description of each region, without
// touching the range itself. Portable: the platform supplies the description of the region that
// holds an address (MemoryRegion, platform/Platform.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/Platform.h"

namespace idmod {

inline bool AccessCovers(RegionAccess granted, RegionAccess needed) {
  if (needed == RegionAccess::kNone) return true;
  if (granted == RegionAccess::kReadWrite) return true;
  return granted == RegionAccess::kRead && needed == RegionAccess::kRead;
}

namespace detail {

// How many bytes of `region` lie from `address` on, or 0 when the region does not hold the
// address (a description that does not fit is taken as no access).
inline size_t BytesFrom(const MemoryRegion& region, uintptr_t address) {
  if (region.size == 0 || address < region.base || address - region.base >= region.size) return 0;
  return region.size - static_cast<size_t>(address - region.base);
}

}  // namespace detail

// True when every byte of [start, start + length) lies in regions that grant `needed`. A range of
// length 0 needs nothing; a range that runs past the end of the address space is refused.
// `query(address)` gives the MemoryRegion that holds `address`.
template <class Query>
bool RangeGrants(const void* start, size_t length, RegionAccess needed, Query&& query) {
  if (length == 0) return true;
  const uintptr_t first = reinterpret_cast<uintptr_t>(start);
  const uintptr_t last = first + (length - 1);
  if (last < first) return false;
  uintptr_t address = first;
  while (true) {
    const MemoryRegion region = query(address);
    const size_t available = detail::BytesFrom(region, address);
    if (available == 0 || !AccessCovers(region.access, needed)) return false;
    if (available - 1 >= last - address) return true;
    address += available;
  }
}

// Measures the zero-terminated 8-bit text at `text` without reading past a region that cannot be
// read: false when the text runs into one (or to the end of the address space) before its
// terminator; otherwise `length` is the count of bytes before the terminator.
template <class Query>
bool MeasureZeroTerminated(const char* text, size_t& length, Query&& query) {
  const uintptr_t first = reinterpret_cast<uintptr_t>(text);
  uintptr_t address = first;
  while (true) {
    const MemoryRegion region = query(address);
    const size_t available = detail::BytesFrom(region, address);
    if (available == 0 || !AccessCovers(region.access, RegionAccess::kRead)) return false;
    const void* end = std::memchr(reinterpret_cast<const void*>(address), 0, available);
    if (end != nullptr) {
      length = static_cast<size_t>(reinterpret_cast<uintptr_t>(end) - first);
      return true;
    }
    const uintptr_t next = address + available;
    if (next < address || next == 0) return false;
    address = next;
  }
}

}  // namespace idmod
