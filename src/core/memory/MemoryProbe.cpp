#include "core/memory/MemoryProbe.h"

#include <cstring>

namespace idmod {
namespace {

// Where the region query reads the whole mapping list (hundreds of microseconds in a process with
// many libraries), a small range is copied through the kernel instead (some microseconds); larger
// ranges take the list.
constexpr size_t kCopiedRangeLimit = 64 * 1024;

// Judges the range by the region query, or by a kernel copy where that is cheaper or the only way
// left. With neither the range is refused: nothing is written into memory that could not be
// judged.
template <class Query>
bool RangeUsable(const void* start, size_t length, RegionAccess needed, Query&& query) {
  if (length == 0) return true;
  const uintptr_t first = reinterpret_cast<uintptr_t>(start);
  if (first + (length - 1) < first) return false;
  if (RangeOnCallingThreadStack(start, length)) return true;
  const bool write = needed == RegionAccess::kReadWrite;
  const RegionQuery method = MemoryRegionQuery();
  if (method == RegionQuery::kNone ||
      (method == RegionQuery::kWholeList && length <= kCopiedRangeLimit)) {
    const KernelCopy copied = CopyRangeThroughKernel(start, length, write);
    if (copied != KernelCopy::kUnavailable) return copied == KernelCopy::kUsable;
  }
  if (method == RegionQuery::kNone) return false;
  const bool granted = RangeGrants(start, length, needed, query);
  if (MemoryRegionQuery() != RegionQuery::kNone) return granted;
  // The query turned out unusable just now.
  return CopyRangeThroughKernel(start, length, write) == KernelCopy::kUsable;
}

}  // namespace

MemoryRegion HostMemoryProbe::RegionHolding(uintptr_t address) {
  if (known_.size == 0 || address < known_.base || address - known_.base >= known_.size) {
    known_ = QueryMemoryRegion(address);
  }
  return known_;
}

bool HostMemoryProbe::Writable(const void* start, size_t length) {
  return RangeUsable(start, length, RegionAccess::kReadWrite,
                     [this](uintptr_t address) { return RegionHolding(address); });
}

bool HostMemoryProbe::Readable(const void* start, size_t length) {
  return RangeUsable(start, length, RegionAccess::kRead,
                     [this](uintptr_t address) { return RegionHolding(address); });
}

bool HostRangeWritable(const void* start, size_t length) {
  return RangeUsable(start, length, RegionAccess::kReadWrite, QueryMemoryRegion);
}

bool HostRangeReadable(const void* start, size_t length) {
  return RangeUsable(start, length, RegionAccess::kRead, QueryMemoryRegion);
}

bool HostTextLength(const char* text, size_t& length) {
  if (text == nullptr) return false;
  if (MemoryRegionQuery() == RegionQuery::kPerAddress) {
    return MeasureZeroTerminated(text, length, QueryMemoryRegion);
  }
  // Up to the end of one page at a time: each piece is first shown readable, then searched.
  const auto page = static_cast<uintptr_t>(MemoryPageSize());
  for (uintptr_t at = reinterpret_cast<uintptr_t>(text);;) {
    const size_t piece = static_cast<size_t>(page - at % page);
    if (!RangeUsable(reinterpret_cast<const void*>(at), piece, RegionAccess::kRead,
                     QueryMemoryRegion)) {
      return false;
    }
    const void* end = std::memchr(reinterpret_cast<const void*>(at), 0, piece);
    if (end != nullptr) {
      length =
          static_cast<size_t>(reinterpret_cast<uintptr_t>(end) - reinterpret_cast<uintptr_t>(text));
      return true;
    }
    if (at + piece < at) return false;
    at += piece;
  }
}

}  // namespace idmod
