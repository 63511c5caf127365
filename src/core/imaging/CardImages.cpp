#include "core/imaging/CardImages.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "core/faces/BitmapFileFormat.h"
#include "core/faces/FaceDrawing.h"
#include "core/faces/PrintFaceLayout.h"
#include "core/faces/PrintFaceRaster.h"
#include "core/files/OutputFiles.h"
#include "core/imaging/Base64.h"
#include "platform/HostText.h"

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

constexpr int kFaceJpegQuality = 100;
constexpr int kPhotoJpegQuality = 100;
constexpr int kPrintJpegQuality = 92;

bool HoldsDecodedPhoto(const CardRecord& record) {
  return record.BMPData[0] == 'B' && record.BMPData[1] == 'M';
}

// The faces show this card's photo, taken from the record itself, or none when it did not
// decode: never the photo of an earlier card that a photo file still holds.
const uint8_t* RecordPhoto(const CardRecord& record) {
  return HoldsDecodedPhoto(record) ? record.BMPData : nullptr;
}
size_t RecordPhotoLength(const CardRecord& record) {
  return HoldsDecodedPhoto(record) ? kBMPDataSize : 0;
}

void SaveFace(void* library, const CardFaces& faces, bool front, const std::wstring& folder,
              CardRecord& record) {
  FaceImage drawn = DrawFaceImage(library, faces, front, RecordPhoto(record),
                                  RecordPhotoLength(record), kFaceJpegQuality);
  const std::u16string& name = front ? faces.frontFileName : faces.backFileName;
  WriteOwnBlockFile(drawn.bitmap.data(), drawn.bitmap.size(), JoinPath(folder, AsWide(name)));
  WriteOwnBlockFile(drawn.jpeg.data(), drawn.jpeg.size(),
                    JoinPath(folder, front ? L"front.jpg" : L"back.jpg"));
  AssignBase64Text(front ? record.Base64Front : record.Base64Back, drawn.jpeg.data(),
                   drawn.jpeg.size());
  (front ? record.FrontFace : record.BackFace) = std::move(drawn);
}

}  // namespace

std::vector<uint8_t> FaceBitmapFile(const FaceRows& rows) {
  if (rows.top == nullptr || rows.width <= 0 || rows.height <= 0 ||
      (rows.bytesPerPixel != 3 && rows.bytesPerPixel != 4)) {
    return {};
  }
  constexpr int kBitsPerPixel = 24;
  const BitmapFileLayout layout = MakeBitmapFileLayout(kBitsPerPixel, rows.width, rows.height);
  std::vector<uint8_t> file(static_cast<size_t>(layout.fileSize), 0);
  const auto fileHeader = BitmapFileHeaderBytes(layout);
  const auto infoHeader = FaceBitmapInfoHeaderBytes(layout, rows.width, rows.height);
  std::memcpy(file.data(), fileHeader.data(), fileHeader.size());
  std::memcpy(file.data() + fileHeader.size(), infoHeader.data(), infoHeader.size());
  const auto rowBytes = static_cast<size_t>(BitmapRowSize(kBitsPerPixel, rows.width));
  const auto width = static_cast<size_t>(rows.width);
  for (int y = 0; y < rows.height; ++y) {
    const uint8_t* source = rows.top + static_cast<ptrdiff_t>(y) * rows.stride;
    uint8_t* target =
        file.data() + layout.pixelOffset + static_cast<size_t>(rows.height - 1 - y) * rowBytes;
    if (rows.bytesPerPixel == 3) {
      std::memcpy(target, source, width * 3);
      continue;
    }
    for (size_t x = 0; x < width; ++x, source += 4, target += 3) {
      target[0] = source[0];
      target[1] = source[1];
      target[2] = source[2];
    }
  }
  return file;
}

FaceRows BitmapFileRows(const uint8_t* bitmapFile, size_t length) {
  const std::optional<PhotoPixels> pixels = UsablePhotoPixels(bitmapFile, length);
  if (!pixels) return FaceRows{nullptr, 0, 0, 0, 0};
  // Bottom-up rows: the top row is the last in the file. The encoder only reads through `top`.
  auto* top = const_cast<uint8_t*>(bitmapFile + pixels->pixelOffset +
                                   static_cast<size_t>(pixels->height - 1) * pixels->rowBytes);
  return FaceRows{top, -static_cast<ptrdiff_t>(pixels->rowBytes), pixels->width, pixels->height, 3};
}

bool DrawFaceOn(FaceCanvas& canvas, const FaceLayout& layout, const std::u16string* items,
                size_t itemCount, const KeyedPhoto* photo) {
  if (layout.frame == FaceFrame::kSelfCopy) canvas.CopyOntoItself();
  if (layout.frame != FaceFrame::kDrawn) return true;
  CanvasFaceSurface surface(canvas, photo);
  DrawFaceSteps(layout, items, itemCount, photo != nullptr, surface);
  return !surface.fontMissing();
}

FaceImage DrawFaceImage(void* library, const CardFaces& faces, bool front,
                        const uint8_t* photoBitmapFile, size_t photoLength, int jpegQuality) {
  FaceImage image;
  const FaceLayout* layout = front ? faces.front : faces.back;
  if (layout == nullptr) return image;
  const std::unique_ptr<FaceCanvas> canvas = OpenFaceTemplate(library, layout->templateId);
  if (!canvas) return image;
  const std::optional<KeyedPhoto> photo = FrontPhoto(*layout, front, photoBitmapFile, photoLength);
  if (!DrawFaceOn(*canvas, *layout, faces.items.data(), faces.items.size(),
                  photo ? &*photo : nullptr)) {
    return image;
  }
  const FaceRows rows = canvas->Pixels();
  image.bitmap = FaceBitmapFile(rows);
  if (!image.bitmap.empty() && jpegQuality != 0) EncodeJpeg(rows, jpegQuality, image.jpeg);
  return image;
}

std::vector<uint8_t> DrawFaceBitmapFile(void* library, const CardFaces& faces, bool front,
                                        const uint8_t* photoBitmapFile, size_t photoLength) {
  return DrawFaceImage(library, faces, front, photoBitmapFile, photoLength, 0).bitmap;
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

int RunCardImagePipeline(void* library, const std::wstring& folder, CardRecord& record,
                         CardKind kind) {
  if (!FacesAvailable()) return 0;
  const CardFaces faces = CardFacesFromRecord(record, kind);
  if (faces.front == nullptr) return 0;
  SaveFace(library, faces, true, folder, record);
  SaveFace(library, faces, false, folder, record);
  return 0;
}

bool BitmapToJpeg(const uint8_t* bitmap, int32_t bitmapLength, uint8_t* output, int32_t& size,
                  int32_t quality) {
  if (!FacesAvailable()) {
    size = 0;
    return false;
  }
  if (bitmap == nullptr || bitmapLength <= 0 || output == nullptr || size <= 0) return false;
  std::vector<uint8_t> jpeg;
  const FaceRows rows = BitmapFileRows(bitmap, static_cast<size_t>(bitmapLength));
  if (rows.top != nullptr) EncodeJpeg(rows, quality, jpeg);
  const auto length = static_cast<int32_t>(jpeg.size());
  if (size < length) {
    size = length;
    return false;
  }
  if (length > 0) std::memcpy(output, jpeg.data(), jpeg.size());
  size = length;
  return true;
}

void FillPhotoJpeg(CardRecord& record) {
  int32_t length = kJpgDataSize;
  const bool converted =
      BitmapToJpeg(record.BMPData, kBMPDataSize, record.JpgData, length, kPhotoJpegQuality);
  if (converted) record.JpgLength = length;
  if (!converted || length <= 0) return;
  AssignBase64Text(record.Base64Jpg, record.JpgData, static_cast<size_t>(length));
}

std::vector<uint8_t> MakePrintFaceImage(void* library, const CardRecord& record, CardKind kind,
                                        bool front, bool jpeg, int dpi) {
  const CardFaces faces = CardFacesFromRecord(record, kind);
  std::vector<uint8_t> bitmap = DrawPrintFaceBitmapFile(library, faces, front, RecordPhoto(record),
                                                        RecordPhotoLength(record), dpi);
  if (!jpeg || bitmap.empty()) return bitmap;
  std::vector<uint8_t> encoded;
  if (!EncodeJpeg(BitmapFileRows(bitmap.data(), bitmap.size()), kPrintJpegQuality, encoded)) {
    return {};
  }
  SetJpegResolution(encoded, dpi);
  return encoded;
}

}  // namespace idmod
