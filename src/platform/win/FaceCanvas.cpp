// The face canvas with GDI: the template loaded from the resources as a DIB section, drawn on in
// a memory context, texts in "黑体" of the GB2312 character set; and the JPEG encoder with GDI+:
// the canvas's own pixel rows handed to GDI+ as they lie (nothing decoded) and saved as JPEG
// into a memory stream.
#include "platform/FaceCanvas.h"

#include <objidl.h>
#include <windows.h>
// GDI+ needs the Windows and COM types declared first.
#include <gdiplus.h>

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <optional>
#include <utility>
#include <vector>

#include "platform/win/GdiResources.h"

namespace idmod {

namespace {

constexpr BYTE kGb2312Charset = 134;
// The print templates are resources of type RCDATA.
constexpr WORD kRawResourceType = 10;

LPCWSTR WideText(const std::u16string& text) {
  static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows text is UTF-16");
  return reinterpret_cast<LPCWSTR>(text.c_str());
}

// `width` 0 keeps the font's own proportions; a smaller one narrows every character.
UniqueFont CreateFaceFont(int height, int width, bool smooth) {
  return UniqueFont(CreateFontW(height, width, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, kGb2312Charset,
                                0, 0, smooth ? ANTIALIASED_QUALITY : DEFAULT_QUALITY, 0, L"黑体"));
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

// A font selected into the canvas's context whenever it measures or draws, with its spacing.
class GdiFont final : public CanvasFont {
 public:
  GdiFont(HDC dc, HGDIOBJ contextFont, int cellHeight, int characterExtra, bool smooth)
      : dc_(dc),
        contextFont_(contextFont),
        font_(CreateFaceFont(cellHeight, 0, smooth)),
        cellHeight_(cellHeight),
        extra_(characterExtra),
        smooth_(smooth) {}
  GdiFont(const GdiFont&) = delete;
  GdiFont& operator=(const GdiFont&) = delete;
  // The context's own font goes back before this one is deleted.
  ~GdiFont() override {
    if (GetCurrentObject(dc_, OBJ_FONT) == font_.get()) SelectObject(dc_, contextFont_);
  }

  int WidthPixels(const std::u16string& text) override {
    Use(font_.get(), extra_);
    return Extent(text);
  }
  void Draw(const std::u16string& text, int x, int y) override {
    Use(font_.get(), extra_);
    Write(text, x, y);
  }
  // Narrower fonts, from the proportional guess down, until the text fits.
  void DrawNarrowed(const std::u16string& text, int x, int y, int maxWidth,
                    int naturalWidth) override {
    Use(font_.get(), extra_);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc_, &metrics);
    const int extra = extra_ * maxWidth / naturalWidth;
    for (int width =
             std::max(1, static_cast<int>(metrics.tmAveCharWidth * maxWidth / naturalWidth));
         width >= 1; --width) {
      UniqueFont narrow = CreateFaceFont(cellHeight_, width, smooth_);
      if (!narrow) break;
      Use(narrow.get(), extra);
      const bool fits = Extent(text) <= maxWidth;
      if (fits || width == 1) Write(text, x, y);
      Use(font_.get(), extra_);
      if (fits) return;
    }
  }

 private:
  void Use(HFONT font, int extra) {
    SelectObject(dc_, font);
    SetTextCharacterExtra(dc_, extra);
  }
  int Extent(const std::u16string& text) {
    SIZE size{0, 0};
    GetTextExtentPoint32W(dc_, WideText(text), static_cast<int>(text.size()), &size);
    return size.cx;
  }
  void Write(const std::u16string& text, int x, int y) {
    TextOutW(dc_, x, y, WideText(text), static_cast<int>(text.size()));
  }

  HDC dc_;
  HGDIOBJ contextFont_;
  UniqueFont font_;
  int cellHeight_;
  int extra_;
  bool smooth_;
};

// A face's bitmap, selected into a memory context from the first text or copy until the drawing
// ends.
class GdiCanvas final : public FaceCanvas {
 public:
  // A face template's rows are found from its DIB section; a canvas for print knows its own.
  GdiCanvas(UniqueBitmap bitmap, bool catalogueFace, std::optional<FaceRows> rows = std::nullopt)
      : bitmap_(std::move(bitmap)), catalogueFace_(catalogueFace), rows_(rows) {}
  GdiCanvas(const GdiCanvas&) = delete;
  GdiCanvas& operator=(const GdiCanvas&) = delete;
  ~GdiCanvas() override { EndDrawing(); }

  std::unique_ptr<CanvasFont> MakeFont(int cellHeight, int characterExtra, bool smooth) override {
    if (!BeginDrawing()) return nullptr;
    textsDrawn_ = true;
    return std::make_unique<GdiFont>(dc_.get(), contextFont_, cellHeight, characterExtra, smooth);
  }
  int DotsPerInch() override { return BeginDrawing() ? GetDeviceCaps(dc_.get(), LOGPIXELSX) : 0; }
  void CopyOntoItself() override {
    BITMAP size;
    if (!BeginDrawing() || GetObjectW(bitmap_.get(), sizeof size, &size) == 0) return;
    StretchBlt(dc_.get(), 0, 0, size.bmWidth, size.bmHeight, dc_.get(), 0, 0, size.bmWidth,
               size.bmHeight, SRCCOPY);
  }
  // Pending drawing is flushed before the pixels are handed out.
  FaceRows Pixels() override {
    GdiFlush();
    if (rows_) return *rows_;
    DIBSECTION dib;
    if (GetObjectW(bitmap_.get(), sizeof dib, &dib) != sizeof dib || dib.dsBm.bmBits == nullptr ||
        dib.dsBm.bmBitsPixel != 24 || dib.dsBmih.biCompression != BI_RGB || dib.dsBm.bmWidth <= 0 ||
        dib.dsBm.bmHeight == 0) {
      return FaceRows{nullptr, 0, 0, 0, 0};
    }
    auto* bits = static_cast<uint8_t*>(dib.dsBm.bmBits);
    const ptrdiff_t rowBytes = dib.dsBm.bmWidthBytes;
    const int height = dib.dsBm.bmHeight < 0 ? -dib.dsBm.bmHeight : dib.dsBm.bmHeight;
    if (dib.dsBmih.biHeight > 0) {
      return FaceRows{bits + (height - 1) * rowBytes, -rowBytes, dib.dsBm.bmWidth, height, 3};
    }
    return FaceRows{bits, rowBytes, dib.dsBm.bmWidth, height, 3};
  }
  void PixelsWritten() override {}

 private:
  bool BeginDrawing() {
    if (dc_) return true;
    if (!bitmap_) return false;
    dc_.reset(CreateCompatibleDC(nullptr));
    if (!dc_) return false;
    SetBkMode(dc_.get(), TRANSPARENT);
    SetTextColor(dc_.get(), RGB(0, 0, 0));
    contextFont_ = GetCurrentObject(dc_.get(), OBJ_FONT);
    previousBitmap_ = SelectObject(dc_.get(), bitmap_.get());
    return true;
  }
  // The bitmap leaves the context before it is encoded or handed on.
  void EndDrawing() {
    if (!dc_) return;
    SelectObject(dc_.get(), contextFont_);
    // Faces are drawn under the export lock, one at a time.
    static int facesSinceRelease = 0;
    if (catalogueFace_ && textsDrawn_ && ++facesSinceRelease >= kFacesPerGlyphRelease) {
      facesSinceRelease = 0;
      ReleaseFaceGlyphs(dc_.get());
    }
    if (previousBitmap_ != nullptr && previousBitmap_ != HGDI_ERROR) {
      SelectObject(dc_.get(), previousBitmap_);
    }
    previousBitmap_ = nullptr;
    dc_.reset();
  }

  UniqueBitmap bitmap_;
  bool catalogueFace_;
  std::optional<FaceRows> rows_;
  UniqueDc dc_;
  HGDIOBJ contextFont_ = nullptr;
  HGDIOBJ previousBitmap_ = nullptr;
  bool textsDrawn_ = false;
};

using namespace Gdiplus;

struct StreamRelease {
  IStream* stream = nullptr;
  ~StreamRelease() {
    if (stream) stream->Release();
  }
};

struct BitmapRelease {
  GpBitmap* bitmap = nullptr;
  ~BitmapRelease() {
    if (bitmap) DllExports::GdipDisposeImage(bitmap);
  }
};

// GDI+'s JPEG encoder, found among the installed image encoders by its MIME type. GDI+ must be
// running.
bool LookUpJpegEncoder(CLSID& clsid) {
  UINT count = 0;
  UINT bytes = 0;
  if (DllExports::GdipGetImageEncodersSize(&count, &bytes) != Ok || bytes == 0) return false;
  std::vector<uint8_t> block(bytes);
  auto* codecs = reinterpret_cast<ImageCodecInfo*>(block.data());
  if (DllExports::GdipGetImageEncoders(count, bytes, codecs) != Ok) return false;
  for (UINT i = 0; i < count; ++i) {
    if (codecs[i].MimeType && std::wcscmp(codecs[i].MimeType, L"image/jpeg") == 0) {
      clsid = codecs[i].Clsid;
      return true;
    }
  }
  return false;
}

// The installed encoders do not change within a process, so the first successful look-up (GDI+
// must be running for it) serves every later conversion.
bool FindJpegEncoder(CLSID& clsid) {
  static CLSID found;
  static bool known = false;
  if (!known) known = LookUpJpegEncoder(found);
  clsid = found;
  return known;
}

}  // namespace

std::unique_ptr<FaceCanvas> OpenFaceTemplate(void* library, int templateId) {
  UniqueBitmap face(
      static_cast<HBITMAP>(LoadImageW(static_cast<HMODULE>(library), MAKEINTRESOURCEW(templateId),
                                      IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
  if (!face) return nullptr;
  return std::make_unique<GdiCanvas>(std::move(face), true);
}

std::unique_ptr<FaceCanvas> OpenPrintCanvas(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  UniqueBitmap canvas(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!canvas || bits == nullptr) return nullptr;
  const FaceRows rows{static_cast<uint8_t*>(bits), static_cast<ptrdiff_t>(width) * 4, width, height,
                      4};
  return std::make_unique<GdiCanvas>(std::move(canvas), false, rows);
}

bool FindPrintTemplate(void* library, int printTemplateId, const uint8_t*& bytes, size_t& length) {
  const auto module = static_cast<HMODULE>(library);
  HRSRC resource =
      FindResourceW(module, MAKEINTRESOURCEW(printTemplateId), MAKEINTRESOURCEW(kRawResourceType));
  if (resource == nullptr) return false;
  HGLOBAL loaded = LoadResource(module, resource);
  if (loaded == nullptr) return false;
  bytes = static_cast<const uint8_t*>(LockResource(loaded));
  length = SizeofResource(module, resource);
  return bytes != nullptr && length > 0;
}

bool EncodeJpeg(const FaceRows& rows, int quality, std::vector<uint8_t>& jpeg) {
  jpeg.clear();
  // GDI+ takes rows whose distance is a multiple of 4 bytes, as DIB sections and bitmap files
  // keep them.
  if (rows.top == nullptr || rows.width <= 0 || rows.height <= 0 || rows.stride % 4 != 0 ||
      (rows.bytesPerPixel != 3 && rows.bytesPerPixel != 4)) {
    return false;
  }
  BitmapRelease image;
  if (DllExports::GdipCreateBitmapFromScan0(
          rows.width, rows.height, static_cast<INT>(rows.stride),
          rows.bytesPerPixel == 4 ? PixelFormat32bppRGB : PixelFormat24bppRGB, rows.top,
          &image.bitmap) != Ok) {
    return false;
  }

  StreamRelease out;
  if (CreateStreamOnHGlobal(nullptr, TRUE, &out.stream) != S_OK) return false;

  // The save's own result is not what decides: what saves nothing leaves the JPEG empty.
  CLSID encoder;
  if (FindJpegEncoder(encoder)) {
    EncoderParameters parameters;
    ULONG value = static_cast<ULONG>(quality);
    parameters.Count = 1;
    parameters.Parameter[0].Guid = EncoderQuality;
    parameters.Parameter[0].NumberOfValues = 1;
    parameters.Parameter[0].Type = EncoderParameterValueTypeLong;
    parameters.Parameter[0].Value = &value;
    DllExports::GdipSaveImageToStream(image.bitmap, out.stream, &encoder, &parameters);
  }

  const LARGE_INTEGER zero = {};
  ULARGE_INTEGER end = {};
  out.stream->Seek(zero, STREAM_SEEK_END, &end);
  const auto saved = static_cast<ULONG>(end.QuadPart);
  if (saved == 0) return false;
  jpeg.resize(saved);
  out.stream->Seek(zero, STREAM_SEEK_SET, nullptr);
  ULONG read = 0;
  out.stream->Read(jpeg.data(), saved, &read);
  jpeg.resize(read);
  return !jpeg.empty();
}

bool FacesAvailable() { return true; }

}  // namespace idmod
