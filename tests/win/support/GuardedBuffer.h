// A host buffer that ends exactly where a PAGE_NOACCESS page begins, so that
// an export writing one byte past it faults instead of silently corrupting
// the host, and the write probe of a size declared past it must fail. The
// page beyond may be a PAGE_GUARD page instead: one touch of it raises an
// exception and disarms it, so a probe must learn its protection untouched.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace idmod::test {

class GuardedBuffer {
 public:
  // `size` bytes, each set to `fill`, the last one right before the page
  // protected with `beyond`.
  explicit GuardedBuffer(size_t size, uint8_t fill = 0xCC, DWORD beyond = PAGE_NOACCESS);
  ~GuardedBuffer();
  GuardedBuffer(const GuardedBuffer&) = delete;
  GuardedBuffer& operator=(const GuardedBuffer&) = delete;

  uint8_t* Data() const { return data_; }
  template <class T>
  T* As() const {
    return reinterpret_cast<T*>(data_);
  }
  size_t Size() const { return size_; }
  std::vector<uint8_t> Bytes() const { return {data_, data_ + size_}; }
  // True while no byte differs from the fill.
  bool Untouched() const;
  // The protection of the page beyond as it stands now; a touched guard page
  // has lost its PAGE_GUARD.
  DWORD BeyondProtection() const;

 private:
  void* base_ = nullptr;
  uint8_t* beyond_ = nullptr;
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
  uint8_t fill_ = 0;
};

}  // namespace idmod::test
