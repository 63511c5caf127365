#include "faces/FaceCanvas.h"

#include <map>

#include "faces/FaceTextPlacement.h"
#include "faces/GdiResources.h"
#include "faces/PhotoOverlay.h"
#include "faces/TextMeasurement.h"
#include "faces/WideText.h"

namespace idmod {

namespace {

constexpr BYTE kGb2312Charset = 134;

UniqueFont CreateFaceFont(int height) {
  return UniqueFont(CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, kGb2312Charset, 0,
                                0, 0, 0, L"黑体"));
}

void DrawTextGroup(HDC dc, const TextGroup& group, const std::u16string* items, size_t itemCount) {
  UniqueFont font = CreateFaceFont(group.fontHeight);
  ScopedSelection fontSelection(dc, font.get());
  const int spacing = group.spaced ? GetTextCharacterExtra(dc) : 0;
  if (group.spaced) SetTextCharacterExtra(dc, spacing + 3);
  // Wrapping an address measures the same beginnings again for each of its lines; the font and
  // spacing stay put within the group, so each text is measured once.
  std::map<std::u16string, int> widths;
  const auto measure = [dc, &widths](const std::u16string& text) {
    const auto known = widths.find(text);
    if (known != widths.end()) return known->second;
    const int width = MeasureTextPoints(dc, text).cx;
    widths.emplace(text, width);
    return width;
  };
  for (const PlacedText& placed : PlaceGroupTexts(group, items, itemCount, measure)) {
    TextOutW(dc, placed.x, placed.y, WideText(placed.text), static_cast<int>(placed.text.size()));
  }
  if (group.spaced) SetTextCharacterExtra(dc, spacing);
}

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
      for (const TextGroup& group : layout.groups) DrawTextGroup(dc.get(), group, items, itemCount);
      // Faces are drawn under the export lock, one at a time.
      static int facesSinceRelease = 0;
      if (++facesSinceRelease >= kFacesPerGlyphRelease) {
        facesSinceRelease = 0;
        ReleaseFaceGlyphs(dc.get());
      }
      if (layout.photo && photo != nullptr) OverlayPhoto(dc.get(), photo, *layout.photo);
    }
  }
  return face.release();
}

}  // namespace idmod
