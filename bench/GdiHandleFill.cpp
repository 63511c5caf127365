#include "GdiHandleFill.h"

namespace idmod::test {

GdiHandleFill::GdiHandleFill(size_t spare) {
  while (HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3))) held_.push_back(brush);
  for (size_t i = 0; i < spare && !held_.empty(); ++i) {
    DeleteObject(held_.back());
    held_.pop_back();
  }
}

GdiHandleFill::~GdiHandleFill() {
  for (HBRUSH brush : held_) DeleteObject(brush);
}

size_t FreeGdiHandles() {
  std::vector<HBRUSH> probe;
  while (HBRUSH brush = CreateSolidBrush(RGB(4, 5, 6))) probe.push_back(brush);
  for (HBRUSH brush : probe) DeleteObject(brush);
  return probe.size();
}

}  // namespace idmod::test
