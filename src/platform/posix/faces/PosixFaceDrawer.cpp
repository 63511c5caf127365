#include "platform/posix/PosixFaceDrawer.h"

#include <cairo.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "core/faces/BitmapFileFormat.h"
#include "core/faces/FaceDrawing.h"
#include "core/faces/PhotoRules.h"
#include "platform/posix/faces/FaceTemplateFiles.h"
#include "platform/posix/faces/CairoHandles.h"
#include "platform/posix/faces/FaceText.h"

namespace idmod {

namespace {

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

using FontCache = std::map<std::pair<int, bool>, std::unique_ptr<FaceFont>>;
FontCache* g_fonts = nullptr;
bool g_processExiting = false;

void NoteProcessExit() { g_processExiting = true; }

// The faces' fonts, one for each height and spacing, made once: loading a font is the costly part
// of drawing a face.
const FaceFont& FontFor(const TextGroup& group) {
  if (g_fonts == nullptr) {
    g_fonts = new FontCache;
    std::atexit(NoteProcessExit);
  }
  std::unique_ptr<FaceFont>& font = (*g_fonts)[{group.fontHeight, group.spaced}];
  if (!font) {
    font = std::make_unique<FaceFont>(group.fontHeight, group.spaced ? kSpacedCharacterExtra : 0);
  }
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

// The cairo side of the face steps, on the face's image surface.
class CairoFaceSurface final : public FaceSurface {
 public:
  CairoFaceSurface(cairo_surface_t* surface, const KeyedPhoto* photo)
      : surface_(surface), cairo_(cairo_create(surface)), photo_(photo) {}

  void BeginTextGroup(const TextGroup& group) override {
    font_ = &FontFor(group);
    if (!font_->usable()) fontMissing_ = true;
  }
  int MeasureTextPoints(const std::u16string& text) override {
    return font_ != nullptr ? PointsFromPixels(font_->WidthPixels(text)) : 0;
  }
  void DrawText(const PlacedText& placed) override {
    if (font_ != nullptr) font_->Draw(cairo_.get(), placed.text, placed.x, placed.y);
  }
  void EndTextGroup(const TextGroup&) override { font_ = nullptr; }
  void OverlayPhoto(const PhotoPlacement& placement) override {
    if (photo_ == nullptr) return;
    cairo_surface_flush(surface_);
    LayKeyedPhoto(*photo_, placement, cairo_image_surface_get_data(surface_),
                  cairo_image_surface_get_width(surface_), cairo_image_surface_get_height(surface_),
                  cairo_image_surface_get_stride(surface_), 4);
    cairo_surface_mark_dirty(surface_);
  }

  // A face whose texts could not be printed would show a card without its holder's particulars.
  bool fontMissing() const { return fontMissing_; }

 private:
  cairo_surface_t* surface_;
  UniqueCairo cairo_;
  const KeyedPhoto* photo_;
  const FaceFont* font_ = nullptr;
  bool fontMissing_ = false;
};

}  // namespace

std::vector<uint8_t> DrawFaceBitmapFile(const CardFaces& faces, bool front,
                                        const uint8_t* photoBitmapFile, size_t photoLength) {
  const FaceLayout* layout = front ? faces.front : faces.back;
  if (layout == nullptr) return {};
  // The fonts and their pango context serve one face at a time.
  static std::mutex drawing;
  const std::lock_guard<std::mutex> hold(drawing);
  UniqueSurface surface = TemplateSurface(layout->templateId);
  if (!surface) return {};
  if (layout->frame == FaceFrame::kDrawn) {
    // Only the front shows the photo, and only this card's: bytes that are no photo leave the
    // template's photo area.
    std::optional<KeyedPhoto> photo;
    if (front && layout->photo) {
      const std::optional<PhotoPixels> pixels = UsablePhotoPixels(photoBitmapFile, photoLength);
      if (pixels) photo = KeyPhoto(photoBitmapFile, *pixels, layout->photo->mapping);
    }
    CairoFaceSurface canvas(surface.get(), photo ? &*photo : nullptr);
    DrawFaceSteps(*layout, faces.items.data(), faces.items.size(), photo.has_value(), canvas);
    if (canvas.fontMissing()) return {};
  }
  return BitmapFileOf(surface.get());
}

}  // namespace idmod
