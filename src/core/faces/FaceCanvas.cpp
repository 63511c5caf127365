#include "core/faces/FaceCanvas.h"

#include "core/faces/FaceDrawing.h"
#include "core/faces/GdiResources.h"
#include "core/faces/PhotoOverlay.h"
#include "core/faces/TextMeasurement.h"
#include "core/faces/WideText.h"

namespace idmod {

namespace {

constexpr BYTE kGb2312Charset = 134;

UniqueFont CreateFaceFont(int height) {
  return UniqueFont(CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, kGb2312Charset, 0,
                                0, 0, 0, L"黑体"));
}

// The GDI side of the face steps, on a memory context that holds the face's bitmap.
class GdiFaceSurface final : public FaceSurface {
 public:
  GdiFaceSurface(HDC dc, HBITMAP face, HBITMAP photo) : dc_(dc), face_(face), photo_(photo) {}
  GdiFaceSurface(const GdiFaceSurface&) = delete;
  GdiFaceSurface& operator=(const GdiFaceSurface&) = delete;
  ~GdiFaceSurface() override { DeselectFont(); }

  void BeginTextGroup(const TextGroup& group) override {
    font_ = CreateFaceFont(group.fontHeight);
    previousFont_ = SelectObject(dc_, font_.get());
    spacing_ = group.spaced ? GetTextCharacterExtra(dc_) : 0;
    if (group.spaced) SetTextCharacterExtra(dc_, spacing_ + kSpacedCharacterExtra);
  }
  int MeasureTextPoints(const std::u16string& text) override {
    return idmod::MeasureTextPoints(dc_, text).cx;
  }
  void DrawText(const PlacedText& placed) override {
    TextOutW(dc_, placed.x, placed.y, WideText(placed.text), static_cast<int>(placed.text.size()));
  }
  void EndTextGroup(const TextGroup& group) override {
    if (group.spaced) SetTextCharacterExtra(dc_, spacing_);
    DeselectFont();
  }
  void OverlayPhoto(const PhotoPlacement& placement) override {
    if (photo_ != nullptr) idmod::OverlayPhoto(face_, photo_, placement);
  }

 private:
  // The previous font goes back before the group's own is deleted.
  void DeselectFont() {
    if (previousFont_ != nullptr && previousFont_ != HGDI_ERROR) SelectObject(dc_, previousFont_);
    previousFont_ = nullptr;
    font_.reset();
  }

  HDC dc_;
  HBITMAP face_;
  HBITMAP photo_;
  UniqueFont font_;
  HGDIOBJ previousFont_ = nullptr;
  int spacing_ = 0;
};

// Wine keeps the glyphs it drew in each of the last few fonts (face name and height) selected,
// until a font drops out of that set. The faces' two to four fonts never drop out in a host that
// draws nothing else, so every character ever drawn on a face would stay (cards with
// random text: 6 to 13 KB a read). Selecting the stock fonts in turn pushes the face fonts out;
// the pixels drawn do not change. Done after every so many faces, so that the glyphs of the
// cards between stay bounded while most faces still draw from the cache.
constexpr int kFacesPerGlyphRelease = 16;

void ReleaseFaceGlyphs(HDC dc) {
  for (int stock : {ANSI_FIXED_FONT, ANSI_VAR_FONT, DEFAULT_GUI_FONT, OEM_FIXED_FONT,
                    SYSTEM_FIXED_FONT, DEVICE_DEFAULT_FONT}) {
    ScopedSelection font(dc, GetStockObject(stock));
  }
}

HBITMAP LoadTemplate(HMODULE resourceModule, int templateId) {
  return static_cast<HBITMAP>(LoadImageW(resourceModule, MAKEINTRESOURCEW(templateId), IMAGE_BITMAP,
                                         0, 0, LR_CREATEDIBSECTION));
}

}  // namespace

HBITMAP DrawFace(HMODULE resourceModule, const FaceLayout& layout, const std::u16string* items,
                 size_t itemCount, HBITMAP photo) {
  UniqueBitmap face(LoadTemplate(resourceModule, layout.templateId));
  if (!face) return nullptr;
  if (layout.frame == FaceFrame::kAsLoaded) return face.release();

  UniqueDc dc(CreateCompatibleDC(nullptr));
  if (!dc) return nullptr;
  SetBkMode(dc.get(), TRANSPARENT);
  BITMAP size;
  if (GetObjectW(face.get(), sizeof size, &size) == 0) return nullptr;
  {
    ScopedSelection canvas(dc.get(), face.get());
    if (layout.frame == FaceFrame::kSelfCopy) {
      StretchBlt(dc.get(), 0, 0, size.bmWidth, size.bmHeight, dc.get(), 0, 0, size.bmWidth,
                 size.bmHeight, SRCCOPY);
    } else {
      {
        GdiFaceSurface surface(dc.get(), face.get(), photo);
        DrawFaceSteps(layout, items, itemCount, photo != nullptr, surface);
      }
      // Faces are drawn under the export lock, one at a time.
      static int facesSinceRelease = 0;
      if (++facesSinceRelease >= kFacesPerGlyphRelease) {
        facesSinceRelease = 0;
        ReleaseFaceGlyphs(dc.get());
      }
    }
  }
  return face.release();
}

}  // namespace idmod
