/*
 * Places a block of bytes flush against a protected page by rounding its size up to whole pages,
 * allocating one page more and handing out the tail of the rounded part. The constructor does all
 * the allocating and protecting, and the other methods work from the addresses it stored.
 */
#include "GuardedBuffer.h"

#include <cstring>
#include <stdexcept>

namespace idmod::test {

GuardedBuffer::GuardedBuffer(size_t size, uint8_t fill, DWORD beyond) : size_(size), fill_(fill) {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  const size_t page = info.dwPageSize;
  // With 4096-byte pages, a size of 100 rounds up to 4096 and the data starts at offset 3996; a
  // size of 5000 rounds up to 8192 and starts at 3192.
  const size_t usable = (size + page - 1) / page * page;
  base_ = VirtualAlloc(nullptr, usable + page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (base_ == nullptr) throw std::runtime_error("cannot reserve a guarded buffer");
  auto* start = static_cast<uint8_t*>(base_);
  beyond_ = start + usable;
  DWORD previous = 0;
  if (!VirtualProtect(beyond_, page, beyond, &previous)) {
    // The destructor does not run for a constructor that throws, so the pages are released here.
    VirtualFree(base_, 0, MEM_RELEASE);
    throw std::runtime_error("cannot protect the guard page");
  }
  data_ = start + usable - size;
  std::memset(data_, fill_, size_);
}

DWORD GuardedBuffer::BeyondProtection() const {
  MEMORY_BASIC_INFORMATION info = {};
  VirtualQuery(beyond_, &info, sizeof info);
  return info.Protect;
}

GuardedBuffer::~GuardedBuffer() { VirtualFree(base_, 0, MEM_RELEASE); }

bool GuardedBuffer::Untouched() const {
  for (size_t i = 0; i < size_; ++i) {
    if (data_[i] != fill_) return false;
  }
  return true;
}

}  // namespace idmod::test
