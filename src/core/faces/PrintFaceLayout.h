// The faces for print: a face at true card size (85.6 x 54.0 mm) at a chosen resolution, every
// item at its place scaled from the face's own layout, its text in a font of the scaled size, and
// a value that would run past its box narrowed (or, for the new foreign card's English name,
// wrapped over its two lines) so that it stays on the card.
#pragma once

#include <cstddef>
#include <string>

#include "core/kinds/FaceLayout.h"

namespace idmod {

constexpr int kPrintDpiMin = 150;
constexpr int kPrintDpiMax = 600;
constexpr int kPrintDpiDefault = 300;
// The resolution the print templates are made at; other resolutions scale them.
constexpr int kPrintTemplateDpi = 300;
// A print template's id is its face template's plus this.
constexpr int kPrintTemplateIdOffset = 100;

struct PrintSize {
  int width;
  int height;
};

// The card's size in pixels at `dpi`, rounded: 1011 x 638 at 300.
PrintSize PrintFaceSize(int dpi);

// Face pixels of a layout to print pixels.
struct PrintScale {
  double sx;
  double sy;
  int width;
  int height;

  PrintScale(const FaceLayout& layout, int dpi);
  int X(int x) const;
  int Y(int y) const;
  // A font cell height or other vertical length.
  int Height(int height) const;
  int Width(int width) const;
};

// Where a text may run on the print face, in print pixels: from its own x to `right`.
// Beside the photo a text stops short of it, elsewhere at the card's margin.
int PrintTextRight(const FaceLayout& layout, const PrintScale& scale, int x, int y, int fontHeight);

struct PrintPhotoBox {
  int x;
  int y;
  int width;
  int height;
};

// The photo's place on the print face, for a photo of the given pixel size.
PrintPhotoBox PrintPhotoPlace(const PhotoPlacement& placement, const PrintScale& scale,
                              int photoWidth, int photoHeight);

// What a platform's drawer does for the texts of one print face.
class PrintTextSurface {
 public:
  virtual ~PrintTextSurface() = default;
  // The group's face font (for measuring as the face wraps) and its print font, of `cellHeight`
  // pixels with `characterExtra` pixels after each character, hold until the group ends.
  virtual void BeginTextGroup(const TextGroup& group, int cellHeight, int characterExtra) = 0;
  // Width in points of `text` in the face's own font and spacing, as the face's wrapping measures.
  virtual int MeasureFacePoints(const std::u16string& text) = 0;
  // Width in pixels of `text` in the print font.
  virtual int MeasurePrintPixels(const std::u16string& text) = 0;
  // `text` with the top left of its first cell at (x, y), narrowed so that it takes at most
  // `maxWidth` pixels when it would take more.
  virtual void DrawText(const std::u16string& text, int x, int y, int maxWidth) = 0;
  virtual void EndTextGroup() = 0;
};

// The texts of a drawn face's groups at print size: the face's own lines (the address wrapped as
// the face wraps it), the new foreign card's English name wrapped at word breaks over its two
// lines when the face's split would not fit them. Faces of the other frames draw nothing.
void DrawPrintFaceTexts(const FaceLayout& layout, const std::u16string* items, size_t itemCount,
                        const PrintScale& scale, PrintTextSurface& surface);

}  // namespace idmod
