// Owners for the Windows handles that drawing and saving a face use, so that every path gives
// back what it took: a face drawn a thousand times must leave the GDI handle table as it was.
#pragma once

#include <windows.h>

#include <utility>

namespace idmod {

template <typename Handle, typename Release>
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(Handle handle) : handle_(handle) {}
  ~UniqueHandle() { reset(); }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }

  Handle get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  Handle release() { return std::exchange(handle_, nullptr); }
  void reset(Handle handle = nullptr) {
    if (handle_ != nullptr) Release()(handle_);
    handle_ = handle;
  }

 private:
  Handle handle_ = nullptr;
};

struct DeleteGdiObject {
  void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
struct DeleteDeviceContext {
  void operator()(HDC dc) const { DeleteDC(dc); }
};
struct ReleaseScreenContext {
  void operator()(HDC dc) const { ReleaseDC(nullptr, dc); }
};
struct FreeGlobalBlock {
  void operator()(HGLOBAL block) const { GlobalFree(block); }
};
struct CloseFileHandle {
  void operator()(HANDLE file) const { CloseHandle(file); }
};

using UniqueBitmap = UniqueHandle<HBITMAP, DeleteGdiObject>;
using UniqueFont = UniqueHandle<HFONT, DeleteGdiObject>;
// Memory contexts (CreateCompatibleDC) and the display context (CreateDCW).
using UniqueDc = UniqueHandle<HDC, DeleteDeviceContext>;
using ScreenDc = UniqueHandle<HDC, ReleaseScreenContext>;
using UniqueGlobal = UniqueHandle<HGLOBAL, FreeGlobalBlock>;
// Holds nullptr rather than INVALID_HANDLE_VALUE for a file that did not open.
using UniqueFile = UniqueHandle<HANDLE, CloseFileHandle>;

// An object selected into a context for one scope; the previous one goes back at its end, before
// the object itself is deleted.
class ScopedSelection {
 public:
  ScopedSelection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
  ~ScopedSelection() {
    if (previous_ != nullptr && previous_ != HGDI_ERROR) SelectObject(dc_, previous_);
  }
  ScopedSelection(const ScopedSelection&) = delete;
  ScopedSelection& operator=(const ScopedSelection&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

// A locked view of a global block for one scope.
class GlobalLockGuard {
 public:
  explicit GlobalLockGuard(HGLOBAL block) : block_(block), data_(GlobalLock(block)) {}
  ~GlobalLockGuard() {
    if (data_ != nullptr) GlobalUnlock(block_);
  }
  GlobalLockGuard(const GlobalLockGuard&) = delete;
  GlobalLockGuard& operator=(const GlobalLockGuard&) = delete;
  void* data() const { return data_; }

 private:
  HGLOBAL block_;
  void* data_;
};

}  // namespace idmod
