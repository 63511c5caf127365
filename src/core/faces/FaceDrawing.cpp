#include "core/faces/FaceDrawing.h"

#include <array>
#include <map>

#include "core/kinds/CardKindTable.h"
#include "core/kinds/FaceLayout.h"

namespace idmod {

CardFaces CardFacesFromRecord(const CardRecord& record, CardKind kind) {
  CardFaces faces;
  const CardKindRules* rules = RulesOf(kind);
  if (rules == nullptr) return faces;
  faces.frontFileName = rules->frontFileName;
  faces.backFileName = rules->backFileName;
  faces.items = rules->faceItems(record);
  faces.front = &rules->frontLayout(record);
  faces.back = &rules->backLayout(record);
  return faces;
}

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

namespace {

std::u16string PartText(const std::u16string& item, TextPart part, const TextMeasure& measure) {
  switch (part) {
    case TextPart::kWhole:
      return item;
    case TextPart::kWrapLine0:
      return WrapTextLine(item, 0, measure);
    case TextPart::kWrapLine1:
      return WrapTextLine(item, 1, measure);
    case TextPart::kWrapLine2:
      return WrapTextLine(item, 2, measure);
    case TextPart::kNameLine0:
      return EnglishNameLine(item, 0);
    case TextPart::kNameLine1:
      return EnglishNameLine(item, 1);
  }
  return std::u16string();
}

}  // namespace

std::vector<PlacedText> PlaceGroupTexts(const TextGroup& group, const std::u16string* items,
                                        size_t itemCount, const TextMeasure& measure) {
  std::vector<PlacedText> placed;
  for (const PlacedItem& placedItem : group.items) {
    if (placedItem.item < 0 || static_cast<size_t>(placedItem.item) >= itemCount) continue;
    std::u16string text = PartText(items[placedItem.item], placedItem.part, measure);
    if (!text.empty()) placed.push_back({std::move(text), placedItem.x, placedItem.y});
  }
  return placed;
}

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
