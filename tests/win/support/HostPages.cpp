/*
 * Builds a run of adjacent pages, either privately allocated or mapped as a copy-on-write view,
 * and gives each its own protection. Work happens in two stages: the constructor makes the pages
 * writable and fills them, and a later call to Protect applies the requested access. The
 * protection list drives both stages, and its length sets the number of pages. The backing kind
 * decides how the memory is given back.
 */
#include "HostPages.h"

#include <cstring>
#include <stdexcept>

namespace idmod::test {

size_t HostPages::PageSize() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwPageSize;
}

HostPages::HostPages(PageBacking backing, std::vector<DWORD> protections, uint8_t fill)
    : backing_(backing), protections_(std::move(protections)) {
  const size_t page = PageSize();
  const size_t total = page * protections_.size();
  if (backing_ == PageBacking::kPrivate) {
    // The whole range is reserved in one call to keep the pages adjacent; each is then committed
    // by itself, which lets a page with protection 0 stay uncommitted.
    base_ = static_cast<uint8_t*>(VirtualAlloc(nullptr, total, MEM_RESERVE, PAGE_NOACCESS));
    if (base_ == nullptr) throw std::runtime_error("cannot reserve host pages");
    for (size_t i = 0; i < protections_.size(); ++i) {
      if (protections_[i] != 0 && !VirtualAlloc(Start(i), page, MEM_COMMIT, PAGE_READWRITE)) {
        Release();
        throw std::runtime_error("cannot commit a host page");
      }
    }
  } else {
    section_ = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_EXECUTE_READWRITE, 0,
                                  static_cast<DWORD>(total), nullptr);
    if (section_ != nullptr) {
      // Copy access keeps writes private to this view, and execute access is needed for the
      // execute protections that Protect may set later.
      base_ = static_cast<uint8_t*>(
          MapViewOfFile(section_, FILE_MAP_COPY | FILE_MAP_EXECUTE, 0, 0, total));
    }
    if (base_ == nullptr) {
      Release();
      throw std::runtime_error("cannot map a copy-on-write view");
    }
  }
  for (size_t i = 0; i < protections_.size(); ++i) {
    // In a view, a page with protection 0 is still mapped; it is just neither filled here nor
    // changed by Protect.
    if (protections_[i] != 0) std::memset(Start(i), fill, page);
  }
}

HostPages::~HostPages() { Release(); }

void HostPages::Release() {
  if (backing_ == PageBacking::kPrivate) {
    if (base_ != nullptr) VirtualFree(base_, 0, MEM_RELEASE);
  } else {
    if (base_ != nullptr) UnmapViewOfFile(base_);
    if (section_ != nullptr) CloseHandle(section_);
  }
  // Cleared handles make a second call do nothing.
  base_ = nullptr;
  section_ = nullptr;
}

uint8_t* HostPages::Start(size_t index) const { return base_ + index * PageSize(); }

void HostPages::Protect() {
  for (size_t i = 0; i < protections_.size(); ++i) {
    DWORD previous = 0;
    // Uncommitted pages are skipped because VirtualProtect fails on them. When a page fails, those
    // before it keep their new protection.
    if (protections_[i] != 0 && !VirtualProtect(Start(i), PageSize(), protections_[i], &previous)) {
      throw std::runtime_error("cannot protect a host page");
    }
  }
}

DWORD HostPages::ProtectionOf(size_t index) const {
  MEMORY_BASIC_INFORMATION info = {};
  VirtualQuery(Start(index), &info, sizeof info);
  return info.Protect;
}

}  // namespace idmod::test
