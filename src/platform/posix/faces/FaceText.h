// The faces' texts on Linux: WenQuanYi Zen Hei from the library's own fontconfig configuration
// (the host's font set-up cannot change a face), sized, spaced and measured as the Win32 drawer's
// "黑体" of the same cell height: whole-pixel advances, the extra spacing after every character,
// the text's top left at the cell's top left, monochrome glyphs as GDI draws them there.
#pragma once

#include <memory>
#include <string>

// cairo's own declaration, so that users of the font need not see cairo's headers.
typedef struct _cairo cairo_t;

namespace idmod {

// Not for concurrent use: the fonts share one font file and its cairo faces, and the drawer
// serialises its faces.
class FaceFont {
 public:
  // `cellHeight` in pixels, as a GDI font height; `characterExtra` pixels after each character.
  // `smooth` draws grey edges (for print) instead of the monochrome glyphs of the faces.
  FaceFont(int cellHeight, int characterExtra, bool smooth = false);
  ~FaceFont();
  FaceFont(const FaceFont&) = delete;
  FaceFont& operator=(const FaceFont&) = delete;

  // False when the pinned font could not be loaded: nothing is measured or drawn then.
  bool usable() const;
  // The advance of `text` in pixels, spacing included, as GetTextExtentPoint32 gives it.
  int WidthPixels(const std::u16string& text) const;
  // Draws `text` in black with its first cell's top left at (x, y).
  void Draw(cairo_t* cairo, const std::u16string& text, int x, int y) const;

 private:
  struct Shaped;
  struct State;
  std::unique_ptr<State> state_;
};

// Points from pixels at the 96 dots per inch of the Win32 faces' memory context, truncated.
constexpr int PointsFromPixels(int pixels) { return pixels * 72 / 96; }

}  // namespace idmod
