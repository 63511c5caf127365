#include "core/faces/FaceDrawing.h"

#include <map>

namespace idmod {

void DrawFaceSteps(const FaceLayout& layout, const std::u16string* items, size_t itemCount,
                   bool withPhoto, FaceSurface& surface) {
  if (layout.frame != FaceFrame::kDrawn) return;
  for (const TextGroup& group : layout.groups) {
    surface.BeginTextGroup(group);
    // Wrapping an address measures the same beginnings again for each of its lines; the font and
    // spacing stay put within the group, so each text is measured once.
    std::map<std::u16string, int> widths;
    const auto measure = [&surface, &widths](const std::u16string& text) {
      const auto known = widths.find(text);
      if (known != widths.end()) return known->second;
      const int width = surface.MeasureTextPoints(text);
      widths.emplace(text, width);
      return width;
    };
    for (const PlacedText& placed : PlaceGroupTexts(group, items, itemCount, measure)) {
      surface.DrawText(placed);
    }
    surface.EndTextGroup(group);
  }
  if (layout.photo && withPhoto) surface.OverlayPhoto(*layout.photo);
}

}  // namespace idmod
