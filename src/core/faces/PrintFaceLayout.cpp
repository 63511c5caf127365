/*
 * Works out where a face's texts and photo go when the face is printed at a given dpi. PrintScale
 * turns face pixels into print pixels, separately across and down, and the other functions build
 * on it. DrawPrintFaceTexts goes through the groups, opens each on the surface, resolves its items
 * and hands over every text with its point and the width it may fill. Ordinary items are split by
 * face measurements, but the name is split by print measurements, because its lines depend on the
 * room left on the printed card.
 */
#include "core/faces/PrintFaceLayout.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/faces/FaceDrawing.h"
#include "core/kinds/FaceLayout.h"

namespace idmod {

namespace {

constexpr double kCardWidthMm = 85.6;
constexpr double kCardHeightMm = 54.0;
constexpr double kMmPerInch = 25.4;
// In face pixels: the card's margin on the right, and the gap a text keeps before the photo.
constexpr int kRightMargin = 6;
constexpr int kPhotoGap = 4;

// Halves go up, for negative values too: 2.5 becomes 3 and -2.5 becomes -2.
int Rounded(double value) { return static_cast<int>(std::floor(value + 0.5)); }

bool IsNameLine(TextPart part) {
  return part == TextPart::kNameLine0 || part == TextPart::kNameLine1;
}

std::u16string Trimmed(const std::u16string& text) {
  const size_t first = text.find_first_not_of(u' ');
  if (first == std::u16string::npos) return std::u16string();
  const size_t last = text.find_last_not_of(u' ');
  return text.substr(first, last + 1 - first);
}

// The name's two lines on the print face: the face's own split when both lines fit, else the
// longest beginning that fits the first line and ends at a word break (any beginning that fits,
// for a first word too long), the rest on the second line, which the drawer narrows if need be.
std::pair<std::u16string, std::u16string> PrintNameLines(
    const std::u16string& name, int firstWidth, int secondWidth,
    const std::function<int(const std::u16string&)>& measure) {
  std::u16string first = EnglishNameLine(name, 0);
  std::u16string second = EnglishNameLine(name, 1);
  if (measure(first) <= firstWidth && measure(second) <= secondWidth) return {first, second};
  size_t end = 0;
  for (size_t at = name.find(u' '); at != std::u16string::npos; at = name.find(u' ', at + 1)) {
    // Beginnings only get longer, so the first one too wide ends the search. If the beginnings up
    // to each space measure 300 and 520 and the line holds 450, the split stays at the first
    // space.
    if (measure(Trimmed(name.substr(0, at))) > firstWidth) break;
    end = at;
  }
  // No space gave a usable split. At least one character is taken even if it is too wide, so the
  // first line is not left empty.
  if (end == 0) {
    end = 1;
    while (end < name.size() && measure(name.substr(0, end + 1)) <= firstWidth) ++end;
  }
  return {Trimmed(name.substr(0, end)), Trimmed(name.substr(end))};
}

}  // namespace

// At 300 dpi the width is 1011.02 and the height 637.80, giving 1011 by 638 pixels.
PrintSize PrintFaceSize(int dpi) {
  return {Rounded(kCardWidthMm * dpi / kMmPerInch), Rounded(kCardHeightMm * dpi / kMmPerInch)};
}

PrintScale::PrintScale(const FaceLayout& layout, int dpi) {
  const PrintSize size = PrintFaceSize(dpi);
  width = size.width;
  height = size.height;
  // A layout without a positive size keeps the factor 1.0 instead of dividing by zero. A layout
  // 337 wide printed 1011 wide gives 3.0.
  sx = layout.width > 0 ? static_cast<double>(width) / layout.width : 1.0;
  sy = layout.height > 0 ? static_cast<double>(height) / layout.height : 1.0;
}

int PrintScale::X(int x) const { return Rounded(x * sx); }
int PrintScale::Y(int y) const { return Rounded(y * sy); }
int PrintScale::Height(int length) const { return Rounded(length * sy); }
int PrintScale::Width(int length) const { return Rounded(length * sx); }

int PrintTextRight(const FaceLayout& layout, const PrintScale& scale, int x, int y,
                   int fontHeight) {
  int right = layout.width - kRightMargin;
  if (layout.photo) {
    const PhotoPlacement& photo = *layout.photo;
    // The photo's height on every face is well over the card photo's 126 pixels.
    const PhotoExtent extent = PhotoDestinationSize(photo.size, 102, 126);
    // True when the text's rows and the photo's rows overlap. For a photo at y 40, a text at y 30
    // with font height 12 reaches to 42 and counts as beside it. A text that starts at or right of
    // the photo's left edge still keeps the card margin.
    const bool besidePhoto = y < photo.y + extent.height && y + fontHeight > photo.y;
    if (besidePhoto && x < photo.x) right = photo.x - kPhotoGap;
  }
  return scale.X(right);
}

PrintPhotoBox PrintPhotoPlace(const PhotoPlacement& placement, const PrintScale& scale,
                              int photoWidth, int photoHeight) {
  const PhotoExtent extent = PhotoDestinationSize(placement.size, photoWidth, photoHeight);
  const int x = scale.X(placement.x);
  const int y = scale.Y(placement.y);
  // The size is the distance between the two scaled edges, so the right and bottom edges round
  // like any other point. At a factor of 2.5, x 3 and width 3 give edges 8 and 15, so 7 pixels;
  // scaling the width alone would give 8 and end at 16.
  return {x, y, scale.X(placement.x + extent.width) - x, scale.Y(placement.y + extent.height) - y};
}

void DrawPrintFaceTexts(const FaceLayout& layout, const std::u16string* items, size_t itemCount,
                        const PrintScale& scale, PrintTextSurface& surface) {
  if (layout.frame != FaceFrame::kDrawn) return;
  for (const TextGroup& group : layout.groups) {
    const int cellHeight = scale.Height(group.fontHeight);
    // Spacing runs along the line and scales with the width, while the font scales with the
    // height.
    surface.BeginTextGroup(group, cellHeight,
                           group.spaced ? scale.Width(kSpacedCharacterExtra) : 0);
    const auto faceMeasure = [&surface](const std::u16string& text) {
      return surface.MeasureFacePoints(text);
    };
    const auto printMeasure = [&surface](const std::u16string& text) {
      return surface.MeasurePrintPixels(text);
    };
    const PlacedItem* nameLines[2] = {nullptr, nullptr};
    for (const PlacedItem& placed : group.items) {
      if (placed.item < 0 || static_cast<size_t>(placed.item) >= itemCount) continue;
      if (IsNameLine(placed.part)) {
        // Name lines wait until the whole group has been read, since the split needs the room of
        // both. The pointers lead into the layout's own items, so the loop must go by reference.
        nameLines[placed.part == TextPart::kNameLine0 ? 0 : 1] = &placed;
        continue;
      }
      // A group of one item lets PlaceGroupTexts resolve the part and drop an empty text, while
      // the group's font and spacing stay in force on the surface.
      const TextGroup single{group.fontHeight, group.spaced, {placed}};
      for (const PlacedText& text : PlaceGroupTexts(single, items, itemCount, faceMeasure)) {
        const int x = scale.X(text.x);
        const int right = PrintTextRight(layout, scale, text.x, text.y, group.fontHeight);
        surface.DrawText(text.text, x, scale.Y(text.y), right - x);
      }
    }
    // Both lines must come from the same item, because one text is divided between them.
    if (nameLines[0] != nullptr && nameLines[1] != nullptr &&
        nameLines[0]->item == nameLines[1]->item) {
      const PlacedItem& line0 = *nameLines[0];
      const PlacedItem& line1 = *nameLines[1];
      const int x0 = scale.X(line0.x);
      const int x1 = scale.X(line1.x);
      const int width0 = PrintTextRight(layout, scale, line0.x, line0.y, group.fontHeight) - x0;
      const int width1 = PrintTextRight(layout, scale, line1.x, line1.y, group.fontHeight) - x1;
      // The widths are in print pixels, so the measure must be the print font's; the face's would
      // compare two different scales.
      const auto lines = PrintNameLines(items[line0.item], width0, width1, printMeasure);
      if (!lines.first.empty()) surface.DrawText(lines.first, x0, scale.Y(line0.y), width0);
      if (!lines.second.empty()) surface.DrawText(lines.second, x1, scale.Y(line1.y), width1);
    }
    surface.EndTextGroup();
  }
}

}  // namespace idmod
