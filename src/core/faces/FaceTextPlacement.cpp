/*
 * Turns a group's placed items into the texts to print, in the order the layout lists them. Each
 * item is cut down to the part its layout entry asks for, and what remains keeps the entry's
 * point.
 */
#include "core/faces/FaceTextPlacement.h"

#include "core/kinds/FaceItemDerivation.h"

namespace idmod {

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
  // Reached only with a value outside the enumerators; the empty text is then dropped by
  // PlaceGroupTexts.
  return std::u16string();
}

}  // namespace

std::vector<PlacedText> PlaceGroupTexts(const TextGroup& group, const std::u16string* items,
                                        size_t itemCount, const TextMeasure& measure) {
  std::vector<PlacedText> placed;
  for (const PlacedItem& placedItem : group.items) {
    // An entry whose index lies outside the items is skipped, so a short item list drops texts
    // instead of being read past its end.
    if (placedItem.item < 0 || static_cast<size_t>(placedItem.item) >= itemCount) continue;
    std::u16string text = PartText(items[placedItem.item], placedItem.part, measure);
    if (!text.empty()) placed.push_back({std::move(text), placedItem.x, placedItem.y});
  }
  return placed;
}

}  // namespace idmod
