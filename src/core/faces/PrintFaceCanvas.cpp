/*
 * Renders one face for print in memory and returns it as the bytes of a bitmap file. The template
 * is scaled into a 32-bit DIB section, GDI writes the texts over it, and the photo is then laid
 * straight into the same pixels. That order matters, since each step covers what the one before
 * left. DrawPrintFaceTexts decides what is written and where, and calls back into GdiPrintSurface
 * for measuring and drawing. A missing layout, template, bitmap or device context ends the work
 * with an empty result.
 */
#include "core/faces/PrintFaceCanvas.h"

#include <algorithm>
#include <optional>

#include "core/faces/GdiResources.h"
#include "core/faces/PhotoRules.h"
#include "core/faces/PrintFaceRaster.h"
#include "core/faces/TextMeasurement.h"
#include "core/faces/WideText.h"

namespace idmod {

namespace {

constexpr BYTE kGb2312Charset = 134;

// `width` 0 keeps the font's own proportions; a smaller one narrows every character.
UniqueFont CreatePrintFont(int height, int width, bool smooth) {
  return UniqueFont(CreateFontW(height, width, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, kGb2312Charset,
                                0, 0, smooth ? ANTIALIASED_QUALITY : DEFAULT_QUALITY, 0, L"黑体"));
}

// Holds two fonts for each text group: the face's own size, used only for measuring, and the
// scaled print size, used for drawing. The context is borrowed and must outlive the surface.
class GdiPrintSurface final : public PrintTextSurface {
 public:
  explicit GdiPrintSurface(HDC dc) : dc_(dc) {}
  GdiPrintSurface(const GdiPrintSurface&) = delete;
  GdiPrintSurface& operator=(const GdiPrintSurface&) = delete;
  ~GdiPrintSurface() override { EndTextGroup(); }

  void BeginTextGroup(const TextGroup& group, int cellHeight, int characterExtra) override {
    // Closes a group left open, so that the context's original font is back before the fonts are
    // replaced.
    EndTextGroup();
    faceFont_ = CreatePrintFont(group.fontHeight, 0, false);
    faceExtra_ = group.spaced ? kSpacedCharacterExtra : 0;
    printFont_ = CreatePrintFont(cellHeight, 0, true);
    printExtra_ = characterExtra;
    cellHeight_ = cellHeight;
    previousFont_ = SelectObject(dc_, printFont_.get());
    previousExtra_ = GetTextCharacterExtra(dc_);
  }
  // Measures at the face's own size and spacing, so wrapped lines break where those widths say,
  // whatever the dpi. The print font is selected again afterwards.
  int MeasureFacePoints(const std::u16string& text) override {
    Use(faceFont_.get(), faceExtra_);
    const int points = MeasureTextPoints(dc_, text).cx;
    Use(printFont_.get(), printExtra_);
    return points;
  }
  int MeasurePrintPixels(const std::u16string& text) override {
    Use(printFont_.get(), printExtra_);
    return Extent(text);
  }
  void DrawText(const std::u16string& text, int x, int y, int maxWidth) override {
    const int natural = MeasurePrintPixels(text);
    // Without a positive width there is nothing to narrow towards, so the text is written at its
    // natural width. Past this point `natural` is greater than zero and can be divided by.
    if (natural <= maxWidth || maxWidth <= 0) {
      Write(text, x, y);
      return;
    }
    // Narrower fonts, from the proportional guess down, until the text fits.
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc_, &metrics);
    const int extra = printExtra_ * maxWidth / natural;
    // With a natural width of 500, room for 400, an average character of 20 and spacing of 10, the
    // first try uses width 16 and spacing 8. Rounding in the font can still leave the text too
    // wide, so the width drops by one each time.
    for (int width = std::max(1, static_cast<int>(metrics.tmAveCharWidth * maxWidth / natural));
         width >= 1; --width) {
      UniqueFont narrow = CreatePrintFont(cellHeight_, width, true);
      if (!narrow) break;
      Use(narrow.get(), extra);
      const bool fits = Extent(text) <= maxWidth;
      // At width 1 the text is written even if it is still too wide, so it is not lost.
      if (fits || width == 1) Write(text, x, y);
      // Must come before `narrow` goes out of scope, because GDI does not delete a font that is
      // selected into a context.
      Use(printFont_.get(), printExtra_);
      if (fits) return;
    }
  }
  void EndTextGroup() override {
    // The old font goes back before the group's fonts are released. A second call finds
    // previousFont_ null and leaves the context alone, which lets the destructor and
    // BeginTextGroup call this freely.
    if (previousFont_ != nullptr && previousFont_ != HGDI_ERROR) {
      SelectObject(dc_, previousFont_);
      SetTextCharacterExtra(dc_, previousExtra_);
    }
    previousFont_ = nullptr;
    faceFont_.reset();
    printFont_.reset();
  }

 private:
  void Use(HFONT font, int extra) {
    SelectObject(dc_, font);
    SetTextCharacterExtra(dc_, extra);
  }
  int Extent(const std::u16string& text) {
    // Stays zero if the call fails, and the text then counts as fitting.
    SIZE size{0, 0};
    GetTextExtentPoint32W(dc_, WideText(text), static_cast<int>(text.size()), &size);
    return size.cx;
  }
  void Write(const std::u16string& text, int x, int y) {
    TextOutW(dc_, x, y, WideText(text), static_cast<int>(text.size()));
  }

  HDC dc_;
  UniqueFont faceFont_;
  UniqueFont printFont_;
  int faceExtra_ = 0;
  int printExtra_ = 0;
  int cellHeight_ = 0;
  HGDIOBJ previousFont_ = nullptr;
  int previousExtra_ = 0;
};

bool TemplateBytes(HMODULE module, int id, const uint8_t*& bytes, size_t& length) {
  HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10));
  if (resource == nullptr) return false;
  HGLOBAL loaded = LoadResource(module, resource);
  if (loaded == nullptr) return false;
  // The pointer leads into the loaded module: it is not freed, and it is valid only while the
  // module stays loaded.
  bytes = static_cast<const uint8_t*>(LockResource(loaded));
  length = SizeofResource(module, resource);
  return bytes != nullptr && length > 0;
}

}  // namespace

std::vector<uint8_t> DrawPrintFaceBitmapFile(HMODULE templates, const CardFaces& faces, bool front,
                                             const uint8_t* photoBitmapFile, size_t photoLength,
                                             int dpi) {
  const FaceLayout* layout = front ? faces.front : faces.back;
  if (layout == nullptr) return {};
  const uint8_t* templateBytes = nullptr;
  size_t templateLength = 0;
  if (!TemplateBytes(templates, layout->templateId + kPrintTemplateIdOffset, templateBytes,
                     templateLength)) {
    return {};
  }
  const PrintScale scale(*layout, dpi);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = scale.width;
  info.bmiHeader.biHeight = -scale.height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  UniqueBitmap canvas(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!canvas || bits == nullptr) return {};
  // At 4 bytes a pixel the rows need no padding, so the stride is exactly the width times 4.
  const FaceRows rows{static_cast<uint8_t*>(bits), static_cast<ptrdiff_t>(scale.width) * 4,
                      scale.width, scale.height, 4};
  if (!ScalePrintTemplate(templateBytes, templateLength, rows)) return {};
  if (layout->frame == FaceFrame::kDrawn) {
    UniqueDc dc(CreateCompatibleDC(nullptr));
    if (!dc) return {};
    {
      // The inner scope makes the surface release its fonts first and the selection end next, both
      // while the context still exists.
      ScopedSelection selected(dc.get(), canvas.get());
      SetBkMode(dc.get(), TRANSPARENT);
      SetTextColor(dc.get(), RGB(0, 0, 0));
      GdiPrintSurface surface(dc.get());
      DrawPrintFaceTexts(*layout, faces.items.data(), faces.items.size(), scale, surface);
    }
    // GDI may still hold batched text; it has to reach the bitmap before the photo is written into
    // the pixels directly.
    GdiFlush();
    if (front && layout->photo) {
      const std::optional<PhotoPixels> pixels = UsablePhotoPixels(photoBitmapFile, photoLength);
      if (pixels) {
        const KeyedPhoto keyed = KeyPhoto(photoBitmapFile, *pixels, layout->photo->mapping);
        LayPrintPhoto(keyed, PrintPhotoPlace(*layout->photo, scale, keyed.width, keyed.height),
                      rows);
      }
    }
  }
  return PrintBitmapFile(rows, dpi);
}

}  // namespace idmod
