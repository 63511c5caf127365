// The face canvas on Linux: a cairo image surface holding the template built into the library,
// texts in the face font (FaceText.h) placed as GDI places them, saved as GDI saves a face.
#include "platform/FaceCanvas.h"

#include <cairo.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <tuple>

#include "core/faces/BitmapFileFormat.h"
#include "core/faces/PhotoRules.h"
#include "platform/posix/faces/FaceTemplateFiles.h"
#include "platform/posix/faces/FaceText.h"

namespace idmod {

namespace {

struct SurfaceRelease {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct CairoRelease {
  void operator()(cairo_t* cairo) const { cairo_destroy(cairo); }
};
using UniqueSurface = std::unique_ptr<cairo_surface_t, SurfaceRelease>;
using UniqueCairo = std::unique_ptr<cairo_t, CairoRelease>;

// The Windows faces are saved at the display's depth, 24 bits on a true-colour display.
constexpr int kFaceBitsPerPixel = 24;

// The template's pixels as the canvas of the face.
UniqueSurface TemplateSurface(int templateId) {
  const FaceTemplateFile file = FindFaceTemplateFile(templateId);
  const std::optional<PhotoPixels> pixels = UsablePhotoPixels(file.bytes, file.length);
  if (!pixels) return UniqueSurface();
  UniqueSurface surface(
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, pixels->width, pixels->height));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return UniqueSurface();
  uint8_t* rows = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  for (int32_t y = 0; y < pixels->height; ++y) {
    const uint8_t* source = file.bytes + pixels->pixelOffset +
                            static_cast<size_t>(pixels->height - 1 - y) * pixels->rowBytes;
    uint8_t* target = rows + static_cast<size_t>(y) * stride;
    for (int32_t x = 0; x < pixels->width; ++x, source += 3, target += 4) {
      target[0] = source[0];
      target[1] = source[1];
      target[2] = source[2];
      target[3] = 0xFF;
    }
  }
  cairo_surface_mark_dirty(surface.get());
  return surface;
}

std::vector<uint8_t> BitmapFileOf(cairo_surface_t* surface) {
  cairo_surface_flush(surface);
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const uint8_t* rows = cairo_image_surface_get_data(surface);
  const BitmapFileLayout layout = MakeBitmapFileLayout(kFaceBitsPerPixel, width, height);
  std::vector<uint8_t> file(static_cast<size_t>(layout.fileSize), 0);
  const auto fileHeader = BitmapFileHeaderBytes(layout);
  const auto infoHeader = FaceBitmapInfoHeaderBytes(layout, width, height);
  std::memcpy(file.data(), fileHeader.data(), fileHeader.size());
  std::memcpy(file.data() + fileHeader.size(), infoHeader.data(), infoHeader.size());
  const size_t rowBytes = static_cast<size_t>(BitmapRowSize(kFaceBitsPerPixel, width));
  for (int y = 0; y < height; ++y) {
    const uint8_t* source = rows + static_cast<size_t>(y) * stride;
    uint8_t* target =
        file.data() + layout.pixelOffset + static_cast<size_t>(height - 1 - y) * rowBytes;
    for (int x = 0; x < width; ++x, source += 4, target += 3) {
      target[0] = source[0];
      target[1] = source[1];
      target[2] = source[2];
    }
  }
  return file;
}

using FontKey = std::tuple<int, int, bool>;
using FontCache = std::map<FontKey, std::unique_ptr<FaceFont>>;
FontCache* g_fonts = nullptr;
bool g_processExiting = false;

void NoteProcessExit() { g_processExiting = true; }

// The catalogue faces' fonts, one for each height and spacing, made once: loading a font is the
// costly part of drawing a face.
const FaceFont& KeptFont(int cellHeight, int characterExtra, bool smooth) {
  if (g_fonts == nullptr) {
    g_fonts = new FontCache;
    std::atexit(NoteProcessExit);
  }
  std::unique_ptr<FaceFont>& font = (*g_fonts)[{cellHeight, characterExtra, smooth}];
  if (!font) font = std::make_unique<FaceFont>(cellHeight, characterExtra, smooth);
  return *font;
}

// A dlclose that unloads the library gives the fonts back (the font map they come from stays for
// the next load); at process exit nothing is called, since pango may be finalised by then. atexit
// handlers run before the libraries' destructors at exit, and after this one at a dlclose.
__attribute__((destructor)) void ReleaseFaceFonts() {
  if (g_processExiting || g_fonts == nullptr) return;
  delete g_fonts;
  g_fonts = nullptr;
}

// A kept font of the catalogue faces, or one made for a face for print and freed with it: a face
// for print is asked now and then, and nothing of it then outlives the call.
class CairoFont final : public CanvasFont {
 public:
  CairoFont(cairo_t* cairo, const FaceFont& kept) : cairo_(cairo), font_(kept) {}
  CairoFont(cairo_t* cairo, std::unique_ptr<FaceFont> own)
      : cairo_(cairo), own_(std::move(own)), font_(*own_) {}

  int WidthPixels(const std::u16string& text) override { return font_.WidthPixels(text); }
  void Draw(const std::u16string& text, int x, int y) override { font_.Draw(cairo_, text, x, y); }
  // Narrowed across only, a pixel short of the box for the grey edge of the last glyph.
  void DrawNarrowed(const std::u16string& text, int x, int y, int maxWidth,
                    int naturalWidth) override {
    if (maxWidth <= 1) {
      font_.Draw(cairo_, text, x, y);
      return;
    }
    cairo_save(cairo_);
    cairo_translate(cairo_, x, 0);
    cairo_scale(cairo_, static_cast<double>(maxWidth - 1) / naturalWidth, 1.0);
    font_.Draw(cairo_, text, 0, y);
    cairo_restore(cairo_);
  }

 private:
  cairo_t* cairo_;
  std::unique_ptr<FaceFont> own_;
  const FaceFont& font_;
};

// The fonts and their pango context serve one face at a time: a catalogue face holds the drawing
// from its template's opening to its end.
std::mutex g_drawing;

class CairoCanvas final : public FaceCanvas {
 public:
  CairoCanvas(UniqueSurface surface, bool catalogueFace)
      : surface_(std::move(surface)), catalogueFace_(catalogueFace) {
    if (catalogueFace_) drawing_ = std::unique_lock<std::mutex>(g_drawing);
  }

  std::unique_ptr<CanvasFont> MakeFont(int cellHeight, int characterExtra, bool smooth) override {
    if (!cairo_) cairo_.reset(cairo_create(surface_.get()));
    if (catalogueFace_) {
      const FaceFont& kept = KeptFont(cellHeight, characterExtra, smooth);
      if (!kept.usable()) return nullptr;
      return std::make_unique<CairoFont>(cairo_.get(), kept);
    }
    auto own = std::make_unique<FaceFont>(cellHeight, characterExtra, smooth);
    if (!own->usable()) return nullptr;
    return std::make_unique<CairoFont>(cairo_.get(), std::move(own));
  }
  // The resolution of the Win32 faces' memory context.
  int DotsPerInch() override { return 96; }
  // The pixels copied onto themselves are the pixels.
  void CopyOntoItself() override {}
  FaceRows Pixels() override {
    cairo_surface_flush(surface_.get());
    return FaceRows{cairo_image_surface_get_data(surface_.get()),
                    cairo_image_surface_get_stride(surface_.get()),
                    cairo_image_surface_get_width(surface_.get()),
                    cairo_image_surface_get_height(surface_.get()), 4};
  }
  void PixelsWritten() override { cairo_surface_mark_dirty(surface_.get()); }
  std::vector<uint8_t> BitmapFile() override {
    cairo_.reset();
    return BitmapFileOf(surface_.get());
  }

 private:
  UniqueSurface surface_;
  bool catalogueFace_;
  std::unique_lock<std::mutex> drawing_;
  UniqueCairo cairo_;
};

}  // namespace

std::unique_ptr<FaceCanvas> OpenFaceTemplate(void*, int templateId) {
  UniqueSurface surface = TemplateSurface(templateId);
  if (!surface) return nullptr;
  return std::make_unique<CairoCanvas>(std::move(surface), true);
}

std::unique_ptr<FaceCanvas> OpenPrintCanvas(int width, int height) {
  UniqueSurface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  return std::make_unique<CairoCanvas>(std::move(surface), false);
}

bool FindPrintTemplate(void*, int printTemplateId, const uint8_t*& bytes, size_t& length) {
  const FaceTemplateFile file = FindPrintTemplateFile(printTemplateId);
  bytes = file.bytes;
  length = file.length;
  return bytes != nullptr && length > 0;
}

bool FacesAvailable() { return true; }

}  // namespace idmod
