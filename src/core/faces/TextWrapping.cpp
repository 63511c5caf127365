#include "core/faces/TextWrapping.h"

#include <array>

namespace idmod {

std::u16string WrapTextLine(const std::u16string& text, int index, const TextMeasure& measure) {
  if (index < 0 || index >= kWrapLineSlots || text.empty() || text.size() >= kWrapTextLimit) {
    return std::u16string();
  }
  std::array<std::u16string, kWrapLineSlots> slots;
  int filled = 0;
  size_t lineStart = 0;
  for (size_t i = 0; i < text.size() && filled < kWrapLineSlots; ++i) {
    const std::u16string line = text.substr(lineStart, i + 1 - lineStart);
    const int lineWidth = measure(line);
    const int widthWithNext = measure(text.substr(lineStart, i + 2 - lineStart));
    const bool nextWouldOverflow = lineWidth < kWrapWidthPoints && widthWithNext > kWrapWidthPoints;
    if (nextWouldOverflow || lineWidth == kWrapWidthPoints) {
      slots[filled++] = line;
      lineStart = i + 1;
    }
  }
  if (filled < kWrapLineSlots && lineStart < text.size()) slots[filled] = text.substr(lineStart);
  return slots[index];
}

}  // namespace idmod
