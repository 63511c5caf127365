// Consecutive pages of host memory, each with a protection of its own, so that
// a host buffer can lie across the boundary of two regions that grant
// different access. Private pages take read-write and execute-read-write;
// a copy-on-write view of a section takes write-copy and execute-write-copy;
// both take read-only, no-access and guard protections. A protection of 0
// leaves a private page reserved and uncommitted.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace idmod::test {

enum class PageBacking { kPrivate, kCopyOnWriteView };

class HostPages {
 public:
  // Every committed page starts writable and filled with `fill`; the
  // protections apply from Protect() on, so a test can first place values.
  HostPages(PageBacking backing, std::vector<DWORD> protections, uint8_t fill = 0xCC);
  ~HostPages();
  HostPages(const HostPages&) = delete;
  HostPages& operator=(const HostPages&) = delete;

  static size_t PageSize();
  // The first byte of page `index`; Start(n) is the end of the last page.
  uint8_t* Start(size_t index) const;
  void Protect();
  // The protection VirtualQuery reports for page `index` now.
  DWORD ProtectionOf(size_t index) const;

 private:
  void Release();

  PageBacking backing_;
  std::vector<DWORD> protections_;
  HANDLE section_ = nullptr;
  uint8_t* base_ = nullptr;
};

}  // namespace idmod::test
