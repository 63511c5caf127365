// The host memory probe on Linux. The kernel's own list of this process's mappings
// (/proc/self/maps) gives each mapping's bounds and permissions without touching the memory, so a
// guard page (a mapping without access) or a read-only page is refused as on Windows. It works in
// containers, which mount /proc for every process. Kernels from 6.11 answer for one address at a
// time (the PROCMAP_QUERY ioctl on the open list), in about a microsecond; older ones give the
// whole list as text, whose cost grows with the process's mappings (tens to hundreds of
// microseconds). Where /proc cannot be read at all, the fallback asks the kernel to copy the range:
// a write of it into a pipe fails with EFAULT on memory that cannot be read, and for writability
// process_vm_writev writes the range's own bytes back onto it.
#include "core/shell/MemoryProbe.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/posix/FileDescriptor.h"
#include "platform/posix/MemoryProbeMethod.h"

namespace idmod {
namespace {

// The query of one mapping by address, as the kernel's procfs interface defines it (Linux 6.11);
// declared here because the C library's kernel headers may be older than the kernel.
struct ProcmapQuery {
  uint64_t size;
  uint64_t queryFlags;
  uint64_t queryAddress;
  uint64_t vmaStart;
  uint64_t vmaEnd;
  uint64_t vmaFlags;
  uint64_t vmaPageSize;
  uint64_t vmaOffset;
  uint64_t inode;
  uint32_t devMajor;
  uint32_t devMinor;
  uint32_t vmaNameSize;
  uint32_t buildIdSize;
  uint64_t vmaNameAddress;
  uint64_t buildIdAddress;
};
constexpr unsigned long kProcmapQuery = _IOWR('f', 17, ProcmapQuery);
constexpr uint64_t kVmaReadable = 0x01;
constexpr uint64_t kVmaWritable = 0x02;
constexpr uint64_t kCoveringOrNextVma = 0x10;

// The open mapping list of this process, for the per-address query; opened again after a fork,
// since an open /proc/self/maps keeps naming the process that opened it.
int g_mapsDescriptor = -1;
pid_t g_mapsProcess = 0;
bool g_queryUnsupported = false;

// The region that holds `address` by the per-address query; false when the kernel has none.
bool RegionFromQuery(uintptr_t address, MemoryRegion& region) {
  if (g_queryUnsupported) return false;
  if (g_mapsDescriptor < 0 || g_mapsProcess != getpid()) {
    if (g_mapsDescriptor >= 0) close(g_mapsDescriptor);
    g_mapsDescriptor = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    g_mapsProcess = getpid();
    if (g_mapsDescriptor < 0) return false;
  }
  ProcmapQuery query{};
  query.size = sizeof query;
  query.queryFlags = kCoveringOrNextVma;
  query.queryAddress = address;
  if (ioctl(g_mapsDescriptor, kProcmapQuery, &query) != 0) {
    if (errno == ENOENT) {
      // No mapping at or after the address: no access up to the end of the address space.
      region.base = address;
      region.size = static_cast<size_t>(UINTPTR_MAX - address) + 1;
      region.access = RegionAccess::kNone;
      return true;
    }
    g_queryUnsupported = true;
    return false;
  }
  if (query.vmaStart > address) {
    // A gap before the next mapping.
    region.base = address;
    region.size = static_cast<size_t>(query.vmaStart - address);
    region.access = RegionAccess::kNone;
    return true;
  }
  region.base = static_cast<uintptr_t>(query.vmaStart);
  region.size = static_cast<size_t>(query.vmaEnd - query.vmaStart);
  region.access = (query.vmaFlags & kVmaReadable) == 0   ? RegionAccess::kNone
                  : (query.vmaFlags & kVmaWritable) != 0 ? RegionAccess::kReadWrite
                                                         : RegionAccess::kRead;
  return true;
}

// Parses "start-end perms ..." lines; fills `region` for the mapping that holds `address`.
// False when the list cannot be read at all.
bool RegionFromMaps(uintptr_t address, MemoryRegion& region) {
  FileDescriptor maps(open("/proc/self/maps", O_RDONLY | O_CLOEXEC));
  if (!maps) return false;
  std::string text;
  char buffer[16384];
  ssize_t got = 0;
  while ((got = read(maps.get(), buffer, sizeof buffer)) > 0) {
    text.append(buffer, static_cast<size_t>(got));
  }
  if (got < 0 || text.empty()) return false;
  region = MemoryRegion{};
  // A gap between mappings is reported as a region without access, so a walk stops there.
  uintptr_t previousEnd = 0;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const char* line = text.c_str() + at;
    char* next = nullptr;
    const uintptr_t first = std::strtoull(line, &next, 16);
    const uintptr_t last = *next == '-' ? std::strtoull(next + 1, &next, 16) : 0;
    at = end + 1;
    if (last <= first || *next != ' ') continue;
    if (address < first) {
      region.base = previousEnd;
      region.size = first - previousEnd;
      region.access = RegionAccess::kNone;
      return true;
    }
    previousEnd = last;
    if (address >= last) continue;
    const char read = next[1];
    const char write = next[2];
    region.base = first;
    region.size = last - first;
    region.access = read != 'r'    ? RegionAccess::kNone
                    : write == 'w' ? RegionAccess::kReadWrite
                                   : RegionAccess::kRead;
    return true;
  }
  region.base = previousEnd;
  region.size = static_cast<size_t>(UINTPTR_MAX - previousEnd) + 1;
  region.access = RegionAccess::kNone;
  return true;
}

bool g_mapsUnreadable = false;
bool g_copyUnavailable = false;

// On kernels without the per-address query a small range is copied through the kernel (some
// microseconds) rather than read from the whole mapping list (hundreds of microseconds in a
// process with many libraries); larger ranges take the list.
constexpr size_t kCopiedRangeLimit = 64 * 1024;

enum class CopyResult { kUsable, kRefused, kUnavailable };

// The fallback: the kernel copies the range, a page at a time, and reports EFAULT for memory the
// process cannot read (or, rewriting it, write). Unavailable when the system refuses the calls
// themselves (a seccomp profile that forbids process_vm_writev, say).
CopyResult KernelCopies(const void* start, size_t length, bool write) {
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) return CopyResult::kUnavailable;
  FileDescriptor readEnd(pipeEnds[0]);
  FileDescriptor writeEnd(pipeEnds[1]);
  constexpr size_t kChunk = 4096;
  std::vector<char> copy(kChunk);
  auto* at = static_cast<const char*>(start);
  for (size_t left = length; left > 0;) {
    const size_t chunk = left < kChunk ? left : kChunk;
    const ssize_t written = ::write(writeEnd.get(), at, chunk);
    if (written != static_cast<ssize_t>(chunk)) {
      return written < 0 && errno != EFAULT ? CopyResult::kUnavailable : CopyResult::kRefused;
    }
    if (read(readEnd.get(), copy.data(), chunk) != static_cast<ssize_t>(chunk)) {
      return CopyResult::kUnavailable;
    }
    if (write) {
      iovec local{copy.data(), chunk};
      iovec remote{const_cast<char*>(at), chunk};
      const ssize_t rewritten = process_vm_writev(getpid(), &local, 1, &remote, 1, 0);
      if (rewritten != static_cast<ssize_t>(chunk)) {
        return rewritten < 0 && errno != EFAULT ? CopyResult::kUnavailable : CopyResult::kRefused;
      }
    }
    at += chunk;
    left -= chunk;
  }
  return CopyResult::kUsable;
}

MemoryRegion QueryRegion(uintptr_t address) {
  MemoryRegion region;
  if (g_mapsUnreadable || RegionFromQuery(address, region)) return region;
  if (!RegionFromMaps(address, region)) g_mapsUnreadable = true;
  return region;
}

// The calling thread's stack as it was mapped read-write when the thread first asked: the thread's
// own bounds cut to the mapping that held its frame then. A stack is never unmapped under its
// thread, so a range inside needs no query each call. The one thing not seen is a page of it that
// the host itself later made read-only or inaccessible.
struct StackBounds {
  uintptr_t low = 0;
  uintptr_t high = 0;
  bool learnt = false;
};
thread_local StackBounds t_stack;

const StackBounds& CallingThreadStack() {
  if (t_stack.learnt) return t_stack;
  t_stack.learnt = true;
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return t_stack;
  void* address = nullptr;
  size_t size = 0;
  const bool known = pthread_attr_getstack(&attributes, &address, &size) == 0;
  pthread_attr_destroy(&attributes);
  if (!known || size == 0) return t_stack;
  const int frame = 0;
  const auto here = reinterpret_cast<uintptr_t>(&frame);
  const auto low = reinterpret_cast<uintptr_t>(address);
  if (here < low || here - low >= size) return t_stack;
  const MemoryRegion region = QueryRegion(here);
  if (region.access != RegionAccess::kReadWrite || detail::BytesFrom(region, here) == 0) {
    return t_stack;
  }
  t_stack.low = low > region.base ? low : region.base;
  const uintptr_t mappedEnd = region.base + region.size;
  t_stack.high = low + size < mappedEnd ? low + size : mappedEnd;
  return t_stack;
}

bool OnCallingThreadStack(const void* start, size_t length) {
  const StackBounds& stack = CallingThreadStack();
  const auto first = reinterpret_cast<uintptr_t>(start);
  return first >= stack.low && first < stack.high && length <= stack.high - first;
}

// Judges the range by the mapping query or list, or by a kernel copy where that is cheaper or the
// only way left. With neither /proc nor the copies the range is refused: nothing is written into
// memory that could not be judged.
template <class Query>
bool RangeUsable(const void* start, size_t length, RegionAccess needed, Query&& query) {
  if (length == 0) return true;
  const uintptr_t first = reinterpret_cast<uintptr_t>(start);
  if (first + (length - 1) < first) return false;
  if (OnCallingThreadStack(start, length)) return true;
  const bool write = needed == RegionAccess::kReadWrite;
  if (!g_copyUnavailable &&
      (g_mapsUnreadable || (g_queryUnsupported && length <= kCopiedRangeLimit))) {
    const CopyResult copied = KernelCopies(start, length, write);
    if (copied != CopyResult::kUnavailable) return copied == CopyResult::kUsable;
    g_copyUnavailable = true;
  }
  if (g_mapsUnreadable) return false;
  const bool granted = RangeGrants(start, length, needed, query);
  if (!g_mapsUnreadable) return granted;
  // /proc turned out unreadable just now.
  return !g_copyUnavailable && KernelCopies(start, length, write) == CopyResult::kUsable;
}

}  // namespace

MemoryRegion HostMemoryProbe::RegionHolding(uintptr_t address) {
  if (known_.size == 0 || address < known_.base || address - known_.base >= known_.size) {
    known_ = QueryRegion(address);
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
  return RangeUsable(start, length, RegionAccess::kReadWrite, QueryRegion);
}

bool HostRangeReadable(const void* start, size_t length) {
  return RangeUsable(start, length, RegionAccess::kRead, QueryRegion);
}

bool HostTextLength(const char* text, size_t& length) {
  if (text == nullptr) return false;
  if (!g_mapsUnreadable && !g_queryUnsupported)
    return MeasureZeroTerminated(text, length, QueryRegion);
  // Up to the end of one page at a time: each piece is first shown readable, then searched.
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  for (uintptr_t at = reinterpret_cast<uintptr_t>(text);;) {
    const size_t piece = static_cast<size_t>(page - at % page);
    if (!RangeUsable(reinterpret_cast<const void*>(at), piece, RegionAccess::kRead, QueryRegion)) {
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

void CloseMemoryProbe() {
  if (g_mapsDescriptor >= 0) close(g_mapsDescriptor);
  g_mapsDescriptor = -1;
}

void UseProbeMethodForTesting(ProbeMethod method) {
  g_mapsUnreadable = method == ProbeMethod::kKernelCopy;
  g_queryUnsupported = method != ProbeMethod::kMappingQuery;
  g_copyUnavailable = method == ProbeMethod::kMappingList;
  // kCopiesAndList: the query refused, copies allowed, the list readable.
}

}  // namespace idmod
