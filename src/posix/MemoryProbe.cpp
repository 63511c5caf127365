// The host memory probe on Linux. The kernel's own list of this process's mappings
// (/proc/self/maps) gives each mapping's bounds and permissions without touching the memory, so a
// guard page (a mapping without access) or a read-only page is refused as on Windows. It works in
// containers, which mount /proc for every process. Where it cannot be read, the fallback asks the
// kernel to copy the range: a write of it into a pipe fails with EFAULT on memory that cannot be
// read, and for writability process_vm_writev writes the range's own bytes back onto it.
#include "shell/MemoryProbe.h"

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "posix/FileDescriptor.h"
#include "posix/MemoryProbeMethod.h"

namespace idmod {
namespace {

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

// The fallback: the kernel copies the range, a page at a time, and reports EFAULT for memory the
// process cannot read (or, rewriting it, write).
bool KernelCopies(const void* start, size_t length, bool write) {
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  FileDescriptor readEnd(pipeEnds[0]);
  FileDescriptor writeEnd(pipeEnds[1]);
  constexpr size_t kChunk = 4096;
  std::vector<char> copy(kChunk);
  auto* at = static_cast<const char*>(start);
  for (size_t left = length; left > 0;) {
    const size_t chunk = left < kChunk ? left : kChunk;
    const ssize_t written = ::write(writeEnd.get(), at, chunk);
    if (written != static_cast<ssize_t>(chunk)) return false;
    if (read(readEnd.get(), copy.data(), chunk) != static_cast<ssize_t>(chunk)) return false;
    if (write) {
      iovec local{copy.data(), chunk};
      iovec remote{const_cast<char*>(at), chunk};
      if (process_vm_writev(getpid(), &local, 1, &remote, 1, 0) != static_cast<ssize_t>(chunk)) {
        return false;
      }
    }
    at += chunk;
    left -= chunk;
  }
  return true;
}

MemoryRegion QueryRegion(uintptr_t address) {
  MemoryRegion region;
  if (!g_mapsUnreadable && !RegionFromMaps(address, region)) g_mapsUnreadable = true;
  return region;
}

bool RangeUsable(const void* start, size_t length, RegionAccess needed) {
  if (length == 0) return true;
  if (!g_mapsUnreadable) {
    const bool granted = RangeGrants(start, length, needed, QueryRegion);
    if (!g_mapsUnreadable) return granted;
  }
  const uintptr_t first = reinterpret_cast<uintptr_t>(start);
  if (first + (length - 1) < first) return false;
  return KernelCopies(start, length, needed == RegionAccess::kReadWrite);
}

}  // namespace

MemoryRegion HostMemoryProbe::RegionHolding(uintptr_t address) {
  if (known_.size == 0 || address < known_.base || address - known_.base >= known_.size) {
    known_ = QueryRegion(address);
  }
  return known_;
}

bool HostMemoryProbe::Writable(const void* start, size_t length) {
  if (!g_mapsUnreadable) {
    const bool granted = RangeGrants(start, length, RegionAccess::kReadWrite,
                                     [this](uintptr_t address) { return RegionHolding(address); });
    if (!g_mapsUnreadable) return granted;
  }
  return RangeUsable(start, length, RegionAccess::kReadWrite);
}

bool HostMemoryProbe::Readable(const void* start, size_t length) {
  if (!g_mapsUnreadable) {
    const bool granted = RangeGrants(start, length, RegionAccess::kRead,
                                     [this](uintptr_t address) { return RegionHolding(address); });
    if (!g_mapsUnreadable) return granted;
  }
  return RangeUsable(start, length, RegionAccess::kRead);
}

bool HostRangeWritable(const void* start, size_t length) {
  return RangeUsable(start, length, RegionAccess::kReadWrite);
}

bool HostRangeReadable(const void* start, size_t length) {
  return RangeUsable(start, length, RegionAccess::kRead);
}

bool HostTextLength(const char* text, size_t& length) {
  if (text == nullptr) return false;
  if (!g_mapsUnreadable) {
    const bool measured = MeasureZeroTerminated(text, length, QueryRegion);
    if (!g_mapsUnreadable) return measured;
  }
  // A byte at a time through the kernel until the terminator.
  for (size_t at = 0;; ++at) {
    if (!KernelCopies(text + at, 1, false)) return false;
    if (text[at] == '\0') {
      length = at;
      return true;
    }
  }
}

// Tests make the fallback the method in use, as on a system without /proc.
void UseKernelCopyProbeForTesting(bool on) { g_mapsUnreadable = on; }

}  // namespace idmod
