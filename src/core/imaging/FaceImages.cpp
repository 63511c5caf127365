#include "core/imaging/FaceImages.h"

#include <memory>
#include <optional>

#include "core/faces/FaceDrawing.h"
#include "core/faces/PrintFaceLayout.h"
#include "core/faces/PrintFaceRaster.h"

namespace idmod {

namespace {

// Widths in points, as the wrapping measures, from pixels at the canvas's resolution, truncated.
int PointsFromPixels(FaceCanvas& canvas, int pixels) {
  const int dpi = canvas.DotsPerInch();
  return dpi > 0 ? pixels * 72 / dpi : 0;
}

int FaceCharacterExtra(const TextGroup& group) { return group.spaced ? kSpacedCharacterExtra : 0; }

class CanvasFaceSurface final : public FaceSurface {
 public:
  CanvasFaceSurface(FaceCanvas& canvas, const KeyedPhoto* photo) : canvas_(canvas), photo_(photo) {}

  void BeginTextGroup(const TextGroup& group) override {
    font_ = canvas_.MakeFont(group.fontHeight, FaceCharacterExtra(group), false);
    if (!font_) fontMissing_ = true;
  }
  int MeasureTextPoints(const std::u16string& text) override {
    return font_ ? PointsFromPixels(canvas_, font_->WidthPixels(text)) : 0;
  }
  void DrawText(const PlacedText& placed) override {
    if (font_) font_->Draw(placed.text, placed.x, placed.y);
  }
  void EndTextGroup(const TextGroup&) override { font_.reset(); }
  void OverlayPhoto(const PhotoPlacement& placement) override {
    if (photo_ == nullptr) return;
    const FaceRows rows = canvas_.Pixels();
    if (rows.top == nullptr) return;
    LayKeyedPhoto(*photo_, placement, rows.top, rows.width, rows.height, rows.stride,
                  rows.bytesPerPixel);
    canvas_.PixelsWritten();
  }

  bool fontMissing() const { return fontMissing_; }

 private:
  FaceCanvas& canvas_;
  const KeyedPhoto* photo_;
  std::unique_ptr<CanvasFont> font_;
  bool fontMissing_ = false;
};

// The face's own font measures as the face wraps; the print font, of the scaled cell, draws.
class CanvasPrintSurface final : public PrintTextSurface {
 public:
  explicit CanvasPrintSurface(FaceCanvas& canvas) : canvas_(canvas) {}

  void BeginTextGroup(const TextGroup& group, int cellHeight, int characterExtra) override {
    faceFont_ = canvas_.MakeFont(group.fontHeight, FaceCharacterExtra(group), false);
    printFont_ = canvas_.MakeFont(cellHeight, characterExtra, true);
    if (!faceFont_ || !printFont_) fontMissing_ = true;
  }
  int MeasureFacePoints(const std::u16string& text) override {
    return faceFont_ ? PointsFromPixels(canvas_, faceFont_->WidthPixels(text)) : 0;
  }
  int MeasurePrintPixels(const std::u16string& text) override {
    return printFont_ ? printFont_->WidthPixels(text) : 0;
  }
  void DrawText(const std::u16string& text, int x, int y, int maxWidth) override {
    if (!printFont_) return;
    const int natural = printFont_->WidthPixels(text);
    if (natural <= maxWidth || maxWidth <= 0) {
      printFont_->Draw(text, x, y);
    } else {
      printFont_->DrawNarrowed(text, x, y, maxWidth, natural);
    }
  }
  void EndTextGroup() override {
    faceFont_.reset();
    printFont_.reset();
  }

  bool fontMissing() const { return fontMissing_; }

 private:
  FaceCanvas& canvas_;
  std::unique_ptr<CanvasFont> faceFont_;
  std::unique_ptr<CanvasFont> printFont_;
  bool fontMissing_ = false;
};

// Only the front shows the photo, and only this card's: bytes that are no photo leave the
// template's photo area.
std::optional<KeyedPhoto> FrontPhoto(const FaceLayout& layout, bool front,
                                     const uint8_t* photoBitmapFile, size_t photoLength) {
  if (!front || layout.frame != FaceFrame::kDrawn || !layout.photo) return std::nullopt;
  const std::optional<PhotoPixels> pixels = UsablePhotoPixels(photoBitmapFile, photoLength);
  if (!pixels) return std::nullopt;
  return KeyPhoto(photoBitmapFile, *pixels, layout.photo->mapping);
}

}  // namespace

bool DrawFaceOn(FaceCanvas& canvas, const FaceLayout& layout, const std::u16string* items,
                size_t itemCount, const KeyedPhoto* photo) {
  if (layout.frame == FaceFrame::kSelfCopy) canvas.CopyOntoItself();
  if (layout.frame != FaceFrame::kDrawn) return true;
  CanvasFaceSurface surface(canvas, photo);
  DrawFaceSteps(layout, items, itemCount, photo != nullptr, surface);
  return !surface.fontMissing();
}

std::vector<uint8_t> DrawFaceBitmapFile(void* library, const CardFaces& faces, bool front,
                                        const uint8_t* photoBitmapFile, size_t photoLength) {
  const FaceLayout* layout = front ? faces.front : faces.back;
  if (layout == nullptr) return {};
  const std::unique_ptr<FaceCanvas> canvas = OpenFaceTemplate(library, layout->templateId);
  if (!canvas) return {};
  const std::optional<KeyedPhoto> photo = FrontPhoto(*layout, front, photoBitmapFile, photoLength);
  if (!DrawFaceOn(*canvas, *layout, faces.items.data(), faces.items.size(),
                  photo ? &*photo : nullptr)) {
    return {};
  }
  return canvas->BitmapFile();
}

std::vector<uint8_t> DrawPrintFaceBitmapFile(void* library, const CardFaces& faces, bool front,
                                             const uint8_t* photoBitmapFile, size_t photoLength,
                                             int dpi) {
  const FaceLayout* layout = front ? faces.front : faces.back;
  if (layout == nullptr) return {};
  const uint8_t* templateBytes = nullptr;
  size_t templateLength = 0;
  if (!FindPrintTemplate(library, layout->templateId + kPrintTemplateIdOffset, templateBytes,
                         templateLength)) {
    return {};
  }
  const PrintScale scale(*layout, dpi);
  const std::unique_ptr<FaceCanvas> canvas = OpenPrintCanvas(scale.width, scale.height);
  if (!canvas) return {};
  if (!ScalePrintTemplate(templateBytes, templateLength, canvas->Pixels())) return {};
  canvas->PixelsWritten();
  if (layout->frame == FaceFrame::kDrawn) {
    {
      CanvasPrintSurface surface(*canvas);
      DrawPrintFaceTexts(*layout, faces.items.data(), faces.items.size(), scale, surface);
      if (surface.fontMissing()) return {};
    }
    if (const std::optional<KeyedPhoto> photo =
            FrontPhoto(*layout, front, photoBitmapFile, photoLength)) {
      LayPrintPhoto(*photo, PrintPhotoPlace(*layout->photo, scale, photo->width, photo->height),
                    canvas->Pixels());
      canvas->PixelsWritten();
    }
  }
  return PrintBitmapFile(canvas->Pixels(), dpi);
}

}  // namespace idmod
