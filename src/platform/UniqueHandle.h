// One owner for any handle of the operating system: a file handle, a descriptor, a conversion
// descriptor. `Traits` names the handle type, its value for "none" and how it is closed:
//   struct Traits { using Handle = ...; static inline const Handle kInvalid = ...;
//                   static void Close(Handle); };
#pragma once

#include <utility>

namespace idmod {

template <class Traits>
class UniqueHandle {
 public:
  using Handle = typename Traits::Handle;

  UniqueHandle() = default;
  explicit UniqueHandle(Handle handle) : handle_(handle) {}
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { reset(); }

  explicit operator bool() const { return !(handle_ == Traits::kInvalid); }
  Handle get() const { return handle_; }
  // Gives the handle up without closing it.
  Handle release() { return std::exchange(handle_, Traits::kInvalid); }
  // Closes the handle held, if any, and takes `handle`.
  void reset(Handle handle = Traits::kInvalid) {
    const Handle old = std::exchange(handle_, handle);
    if (!(old == Traits::kInvalid)) Traits::Close(old);
  }

 private:
  Handle handle_ = Traits::kInvalid;
};

}  // namespace idmod
