// Whether a host's memory can be used, learnt from the protection of its pages (the platform's
// region query) and never by touching it: a touch on a guard page raises an exception that a probe
// cannot always catch, and on a thread's stack it moves the guard page away. Where the query is
// slow (a whole mapping list) or missing, small ranges are judged by a copy through the kernel.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/memory/MemoryRegionWalk.h"

namespace idmod {

// Every byte committed and writable: read-write, write-copy, or either with execute; no guard
// page among them. A range of length 0 is always usable.
bool HostRangeWritable(const void* start, size_t length);
// Every byte committed and readable (the writable kinds, read-only, execute-read), no guard page.
bool HostRangeReadable(const void* start, size_t length);
// The length of the host's zero-terminated 8-bit text, when every byte through its terminator
// can be read.
bool HostTextLength(const char* text, size_t& length);

// The same checks for several ranges of one export call: a region learnt for one range serves
// the next range that lies in it (a host's buffer and its size int are often in one region), so
// each region is asked for once. Live for one call only: the host may change its pages between
// calls.
class HostMemoryProbe {
 public:
  bool Writable(const void* start, size_t length);
  bool Readable(const void* start, size_t length);

 private:
  MemoryRegion RegionHolding(uintptr_t address);

  MemoryRegion known_;
};

}  // namespace idmod
