// Line wrapping of the long items (the address) into the three lines that the faces print.
#pragma once

#include <functional>
#include <string>

namespace idmod {

// Width in points of a text in the font the face draws it with.
using TextMeasure = std::function<int(const std::u16string&)>;

constexpr int kWrapWidthPoints = 115;
constexpr int kWrapLineSlots = 3;
// Texts this long never fit the three lines of the face and are left out whole.
constexpr size_t kWrapTextLimit = 64;

// Line `index` (0, 1 or 2) of `text` wrapped at 115 points; empty when there is no such line.
// Characters after the last full line are kept as the next line while a slot is free, so a text
// whose wrapping needs one line more than its total width predicts is still printed whole.
std::u16string WrapTextLine(const std::u16string& text, int index, const TextMeasure& measure);

}  // namespace idmod
