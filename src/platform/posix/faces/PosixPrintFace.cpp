// The faces for print on Linux: the print template scaled into a cairo image surface, the texts
// in the face font at the scaled size with grey edges, the photo laid on smoothly, encoded by
// libjpeg-turbo when a JPEG is asked.
#include <cairo.h>

#include <optional>

#include "core/faces/CardFaces.h"
#include "core/faces/PhotoRules.h"
#include "core/faces/PrintFaceRaster.h"
#include "core/imaging/PrintFaceImage.h"
#include "platform/posix/PosixJpegEncoder.h"
#include "platform/posix/faces/FaceTemplateFiles.h"
#include "platform/posix/faces/CairoHandles.h"
#include "platform/posix/faces/FaceText.h"

namespace idmod {

namespace {

constexpr int kPrintJpegQuality = 92;

bool HoldsDecodedPhoto(const CardRecord& record) {
  return record.BMPData[0] == 'B' && record.BMPData[1] == 'M';
}

// The fonts are made for the face in hand and freed with it: a face for print is asked now and
// then, and nothing of it then outlives the call.
class CairoPrintSurface final : public PrintTextSurface {
 public:
  explicit CairoPrintSurface(cairo_surface_t* surface) : cairo_(cairo_create(surface)) {}

  void BeginTextGroup(const TextGroup& group, int cellHeight, int characterExtra) override {
    faceFont_ =
        std::make_unique<FaceFont>(group.fontHeight, group.spaced ? kSpacedCharacterExtra : 0);
    printFont_ = std::make_unique<FaceFont>(cellHeight, characterExtra, true);
    if (!faceFont_->usable() || !printFont_->usable()) fontMissing_ = true;
  }
  int MeasureFacePoints(const std::u16string& text) override {
    return faceFont_ ? PointsFromPixels(faceFont_->WidthPixels(text)) : 0;
  }
  int MeasurePrintPixels(const std::u16string& text) override {
    return printFont_ ? printFont_->WidthPixels(text) : 0;
  }
  void DrawText(const std::u16string& text, int x, int y, int maxWidth) override {
    if (!printFont_) return;
    const int natural = printFont_->WidthPixels(text);
    if (natural <= maxWidth || maxWidth <= 1) {
      printFont_->Draw(cairo_.get(), text, x, y);
      return;
    }
    // Narrowed across only, a pixel short of the box for the grey edge of the last glyph.
    cairo_save(cairo_.get());
    cairo_translate(cairo_.get(), x, 0);
    cairo_scale(cairo_.get(), static_cast<double>(maxWidth - 1) / natural, 1.0);
    printFont_->Draw(cairo_.get(), text, 0, y);
    cairo_restore(cairo_.get());
  }
  void EndTextGroup() override {
    faceFont_.reset();
    printFont_.reset();
  }

  bool fontMissing() const { return fontMissing_; }

 private:
  UniqueCairo cairo_;
  std::unique_ptr<FaceFont> faceFont_;
  std::unique_ptr<FaceFont> printFont_;
  bool fontMissing_ = false;
};

std::vector<uint8_t> DrawPrintFaceBitmapFile(const CardFaces& faces, bool front,
                                             const uint8_t* photoBitmapFile, size_t photoLength,
                                             int dpi) {
  const FaceLayout* layout = front ? faces.front : faces.back;
  if (layout == nullptr) return {};
  const FaceTemplateFile file = FindPrintTemplateFile(layout->templateId + kPrintTemplateIdOffset);
  if (file.bytes == nullptr) return {};
  const PrintScale scale(*layout, dpi);
  UniqueSurface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, scale.width, scale.height));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return {};
  const FaceRows rows{cairo_image_surface_get_data(surface.get()),
                      cairo_image_surface_get_stride(surface.get()), scale.width, scale.height, 4};
  if (!ScalePrintTemplate(file.bytes, file.length, rows)) return {};
  cairo_surface_mark_dirty(surface.get());
  if (layout->frame == FaceFrame::kDrawn) {
    {
      CairoPrintSurface canvas(surface.get());
      DrawPrintFaceTexts(*layout, faces.items.data(), faces.items.size(), scale, canvas);
      if (canvas.fontMissing()) return {};
    }
    cairo_surface_flush(surface.get());
    if (front && layout->photo) {
      const std::optional<PhotoPixels> pixels = UsablePhotoPixels(photoBitmapFile, photoLength);
      if (pixels) {
        const KeyedPhoto keyed = KeyPhoto(photoBitmapFile, *pixels, layout->photo->mapping);
        LayPrintPhoto(keyed, PrintPhotoPlace(*layout->photo, scale, keyed.width, keyed.height),
                      rows);
      }
    }
  }
  cairo_surface_flush(surface.get());
  return PrintBitmapFile(rows, dpi);
}

}  // namespace

std::vector<uint8_t> MakePrintFaceImage(void*, const CardRecord& record, CardKind kind, bool front,
                                        bool jpeg, int dpi) {
  const CardFaces faces = CardFacesFromRecord(record, kind);
  const bool withPhoto = HoldsDecodedPhoto(record);
  std::vector<uint8_t> bitmap = DrawPrintFaceBitmapFile(
      faces, front, withPhoto ? record.BMPData : nullptr, withPhoto ? kBMPDataSize : 0, dpi);
  if (!jpeg || bitmap.empty()) return bitmap;
  std::vector<uint8_t> encoded;
  if (!EncodeJpegFromBitmapFile(bitmap.data(), bitmap.size(), kPrintJpegQuality, encoded)) {
    return {};
  }
  SetJpegResolution(encoded, dpi);
  return encoded;
}

}  // namespace idmod
