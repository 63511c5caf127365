// One card's two faces and how each is drawn, whatever draws it: the kind's items made from the
// card record with the layout of each face and the files they are saved as; the long items (the
// address) wrapped into the three lines the faces print, each group's texts placed by the layout
// with wrapped and split lines resolved and empty texts left out, then each text group in its
// font and the photo on top of them.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "core/kinds/CardKind.h"
#include "core/kinds/CardRecord.h"
#include "core/kinds/FaceLayout.h"

namespace idmod {

// One card's faces as the drawer takes them.
struct CardFaces {
  // Indexed by the kind's item ids (ResidentItem, PermitItem, ...), as its layouts name them.
  std::vector<std::u16string> items;
  const FaceLayout* front = nullptr;
  const FaceLayout* back = nullptr;
  std::u16string frontFileName;
  std::u16string backFileName;
};

// The faces of the card of `kind`; without layouts for a value that is no card kind.
CardFaces CardFacesFromRecord(const CardRecord& record, CardKind kind);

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

// What a drawer does for the steps of one face.
class FaceSurface {
 public:
  virtual ~FaceSurface() = default;
  // The group's font and character spacing hold for the calls that follow, until its end.
  virtual void BeginTextGroup(const TextGroup& group) = 0;
  // Width in points of `text` in the current group's font and spacing.
  virtual int MeasureTextPoints(const std::u16string& text) = 0;
  // `text` with the top left of its first character cell at its point.
  virtual void DrawText(const PlacedText& text) = 0;
  virtual void EndTextGroup(const TextGroup& group) = 0;
  virtual void OverlayPhoto(const PhotoPlacement& placement) = 0;
};

// Draws the texts of a drawn face's groups, then the photo when the layout has a place for it and
// `withPhoto`. Faces of the other frames draw nothing.
void DrawFaceSteps(const FaceLayout& layout, const std::u16string* items, size_t itemCount,
                   bool withPhoto, FaceSurface& surface);

}  // namespace idmod
