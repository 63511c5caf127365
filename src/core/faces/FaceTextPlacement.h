// The texts one group of a face prints, with their points: wrapped and split lines resolved,
// empty texts left out, so the drawing code only writes what it is given.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/kinds/FaceLayout.h"
#include "core/faces/TextWrapping.h"

namespace idmod {

struct PlacedText {
  std::u16string text;
  int x;
  int y;
};

// `measure` is the group's font; it is only asked for wrapped items.
std::vector<PlacedText> PlaceGroupTexts(const TextGroup& group, const std::u16string* items,
                                        size_t itemCount, const TextMeasure& measure);

template <size_t N>
std::vector<PlacedText> PlaceGroupTexts(const TextGroup& group,
                                        const std::array<std::u16string, N>& items,
                                        const TextMeasure& measure) {
  return PlaceGroupTexts(group, items.data(), N, measure);
}

}  // namespace idmod
