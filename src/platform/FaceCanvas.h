// What the faces ask of the platform: a canvas to draw one face on (its template, fonts that
// measure and draw text, its pixels) and the JPEG encoder of pixel rows. What goes where on a
// face, and the bitmap file made of its pixels, is decided above it (core/imaging/CardImages.h);
// src/platform/win implements it with GDI and GDI+, src/platform/posix with cairo, harfbuzz and
// libjpeg-turbo.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace idmod {

// Canvas pixels from the top row, `stride` bytes apart (negative for rows kept bottom-up): blue,
// green, red and, for 4 bytes a pixel, one more byte left alone. `top` is null when the canvas
// has no pixels to hand out.
struct FaceRows {
  uint8_t* top;
  ptrdiff_t stride;
  int width;
  int height;
  int bytesPerPixel;
};

// The faces' typeface ("黑体", WenQuanYi Zen Hei on Linux) at one size and spacing, on the canvas
// that made it; the canvas outlives its fonts.
class CanvasFont {
 public:
  virtual ~CanvasFont() = default;
  // The advance of `text` in pixels, the spacing after each character included.
  virtual int WidthPixels(const std::u16string& text) = 0;
  // `text` in black with the top left of its first character cell at (x, y).
  virtual void Draw(const std::u16string& text, int x, int y) = 0;
  // `text` narrowed across so that it takes at most `maxWidth` pixels; `naturalWidth` is its
  // WidthPixels.
  virtual void DrawNarrowed(const std::u16string& text, int x, int y, int maxWidth,
                            int naturalWidth) = 0;
};

class FaceCanvas {
 public:
  virtual ~FaceCanvas() = default;
  // A font whose cell is `cellHeight` pixels high (a GDI font height), with `characterExtra`
  // pixels after each character; `smooth` gives grey edges (for print) instead of monochrome
  // glyphs. Null when the typeface cannot be had: no text can be printed then.
  virtual std::unique_ptr<CanvasFont> MakeFont(int cellHeight, int characterExtra, bool smooth) = 0;
  // The resolution text is measured at, for widths in points.
  virtual int DotsPerInch() = 0;
  // The template copied onto itself, as the faces drawn with nothing on them are made.
  virtual void CopyOntoItself() = 0;
  // The pixels, with every text drawn so far in them; PixelsWritten after changing them.
  virtual FaceRows Pixels() = 0;
  virtual void PixelsWritten() = 0;
};

// The face template `templateId` as a canvas, from the templates built into the library
// (`library`: the platform's handle of it, whose resources hold them on Windows); null when there
// is no such template. A face template canvas keeps its fonts for the next face.
std::unique_ptr<FaceCanvas> OpenFaceTemplate(void* library, int templateId);

// A canvas of `width` x `height` pixels of 4 bytes each, for a face for print; null when it
// cannot be made.
std::unique_ptr<FaceCanvas> OpenPrintCanvas(int width, int height);

// The JPEG bytes of the template for print `printTemplateId`, built into the library; false when
// there is none.
bool FindPrintTemplate(void* library, int printTemplateId, const uint8_t*& bytes, size_t& length);

// The JPEG of `rows` (3 or 4 bytes a pixel; only read) at `quality` (1 to 100); false and `jpeg`
// left empty for rows that cannot be encoded. Windows's encoder needs GDI+ running
// (StartFaceImaging).
bool EncodeJpeg(const FaceRows& rows, int quality, std::vector<uint8_t>& jpeg);

// False in a build without the faces: mode-1 reads then draw and write no faces.
bool FacesAvailable();

}  // namespace idmod
