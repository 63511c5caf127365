// Wine's GDI handle table cannot be counted (GetGuiResources answers 0), but it can be filled:
// with only a few hundred handles left, a read that leaks one GDI object soon finds none and its
// faces stop coming out.
#pragma once

#include <windows.h>

#include <vector>

namespace idmod::test {

class GdiHandleFill {
 public:
  // Takes GDI handles until none is left, then gives `spare` of them back.
  explicit GdiHandleFill(size_t spare);
  ~GdiHandleFill();
  GdiHandleFill(const GdiHandleFill&) = delete;
  GdiHandleFill& operator=(const GdiHandleFill&) = delete;
  size_t Held() const { return held_.size(); }

 private:
  std::vector<HBRUSH> held_;
};

// How many GDI objects can still be made, found by making them and giving them back.
size_t FreeGdiHandles();

}  // namespace idmod::test
