// The face canvas with GDI: the template loaded from the resources as a DIB section, drawn on in
// a memory context, texts in "黑体" of the GB2312 character set, saved at the display's depth.
#include "platform/FaceCanvas.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

#include "core/faces/BitmapFileFormat.h"
#include "core/imaging/FaceImages.h"
#include "platform/win/FaceDrawer.h"
#include "core/files/OutputFiles.h"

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
  std::vector<uint8_t> BitmapFile() override {
    EndDrawing();
    return EncodeBitmapFile(bitmap_.get());
  }

  // The drawn face as a bitmap of the caller's.
  HBITMAP Release() {
    EndDrawing();
    return bitmap_.release();
  }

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

std::unique_ptr<GdiCanvas> OpenGdiFaceTemplate(HMODULE resourceModule, int templateId) {
  UniqueBitmap face(static_cast<HBITMAP>(LoadImageW(resourceModule, MAKEINTRESOURCEW(templateId),
                                                    IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
  if (!face) return nullptr;
  return std::make_unique<GdiCanvas>(std::move(face), true);
}

// The photo's rows as the overlay takes them; nothing for a bitmap that is no 24-bit DIB section.
std::optional<KeyedPhoto> KeyPhotoBitmap(HBITMAP photo, PhotoMapping mapping) {
  DIBSECTION dib;
  if (photo == nullptr || GetObjectW(photo, sizeof dib, &dib) != sizeof dib ||
      dib.dsBm.bmBits == nullptr || dib.dsBm.bmBitsPixel != 24 ||
      dib.dsBmih.biCompression != BI_RGB || dib.dsBm.bmWidth <= 0) {
    return std::nullopt;
  }
  auto* bits = static_cast<uint8_t*>(dib.dsBm.bmBits);
  const ptrdiff_t rowBytes = dib.dsBm.bmWidthBytes;
  const int height = dib.dsBm.bmHeight < 0 ? -dib.dsBm.bmHeight : dib.dsBm.bmHeight;
  if (height == 0) return std::nullopt;
  if (dib.dsBmih.biHeight > 0) {
    return KeyPhotoRows(bits + (height - 1) * rowBytes, -rowBytes, dib.dsBm.bmWidth, height,
                        mapping);
  }
  return KeyPhotoRows(bits, rowBytes, dib.dsBm.bmWidth, height, mapping);
}

void WriteWholeFile(const std::wstring& path, const uint8_t* bytes, int32_t length) {
  WriteBlockFile(bytes, static_cast<size_t>(length), path);
}

}  // namespace

std::unique_ptr<FaceCanvas> OpenFaceTemplate(void* library, int templateId) {
  return OpenGdiFaceTemplate(static_cast<HMODULE>(library), templateId);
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

bool FacesAvailable() { return true; }

int DisplayBitDepth() {
  UniqueDc display(CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr));
  const int bits = GetDeviceCaps(display.get(), BITSPIXEL);
  const int planes = GetDeviceCaps(display.get(), PLANES);
  return BitmapBitDepth(bits * planes);
}

std::vector<uint8_t> EncodeBitmapFile(HBITMAP bitmap) {
  const int bitsPerPixel = DisplayBitDepth();
  BITMAP bitmapSize;
  if (GetObjectW(bitmap, sizeof bitmapSize, &bitmapSize) == 0) return {};
  const BitmapFileLayout layout =
      MakeBitmapFileLayout(bitsPerPixel, bitmapSize.bmWidth, bitmapSize.bmHeight);
  if (layout.fileSize > std::numeric_limits<int32_t>::max()) return {};

  const SIZE_T blockSize =
      static_cast<SIZE_T>(kBitmapInfoHeaderSize + layout.colourTableSize + layout.pixelDataSize);
  UniqueGlobal block(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, blockSize));
  if (!block) return {};
  GlobalLockGuard locked(block.get());
  auto* blockBytes = static_cast<uint8_t*>(locked.data());
  if (blockBytes == nullptr) return {};
  const auto infoHeader = BitmapInfoHeaderBytes(layout, bitmapSize.bmWidth, bitmapSize.bmHeight);
  std::memcpy(blockBytes, infoHeader.data(), infoHeader.size());
  {
    ScreenDc screen(GetDC(nullptr));
    const HPALETTE previous =
        SelectPalette(screen.get(), static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
    RealizePalette(screen.get());
    GetDIBits(screen.get(), bitmap, 0, static_cast<UINT>(bitmapSize.bmHeight),
              blockBytes + kBitmapInfoHeaderSize + layout.colourTableSize,
              reinterpret_cast<BITMAPINFO*>(blockBytes), DIB_RGB_COLORS);
    if (previous != nullptr) SelectPalette(screen.get(), previous, TRUE);
    RealizePalette(screen.get());
  }
  std::vector<uint8_t> file(static_cast<size_t>(layout.fileSize));
  const auto fileHeader = BitmapFileHeaderBytes(layout);
  std::memcpy(file.data(), fileHeader.data(), fileHeader.size());
  std::memcpy(file.data() + fileHeader.size(), blockBytes, blockSize);
  return file;
}

int EncodeBitmapImage(HBITMAP bitmap, uint8_t* buffer, int32_t& size) {
  const std::vector<uint8_t> file = EncodeBitmapFile(bitmap);
  // The capacity the caller declared bounds the write.
  if (file.empty() || size < 0 || file.size() > static_cast<size_t>(size)) return 0;
  std::memcpy(buffer, file.data(), file.size());
  size = static_cast<int32_t>(file.size());
  return 1;
}

UniqueBitmap PhotoFromBitmapFile(const uint8_t* bitmapFile, size_t length) {
  const std::optional<PhotoPixels> pixels = UsablePhotoPixels(bitmapFile, length);
  if (!pixels) return UniqueBitmap();
  BITMAPINFO info = {};
  std::memcpy(&info.bmiHeader, bitmapFile + sizeof(BITMAPFILEHEADER), sizeof info.bmiHeader);
  void* bits = nullptr;
  UniqueBitmap photo(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!photo || bits == nullptr) return UniqueBitmap();
  std::memcpy(bits, bitmapFile + pixels->pixelOffset, pixels->pixelBytes);
  return photo;
}

FaceDrawer::FaceDrawer(HMODULE templates, std::wstring outputFolder, CardFaces faces,
                       UniqueBitmap photo)
    : templates_(templates),
      outputFolder_(std::move(outputFolder)),
      faces_(std::move(faces)),
      photo_(std::move(photo)) {}

HBITMAP FaceDrawer::Draw(const FaceLayout* layout, HBITMAP photo) const {
  if (layout == nullptr) return nullptr;
  const std::unique_ptr<GdiCanvas> canvas = OpenGdiFaceTemplate(templates_, layout->templateId);
  if (!canvas) return nullptr;
  std::optional<KeyedPhoto> keyed;
  if (photo != nullptr && layout->frame == FaceFrame::kDrawn && layout->photo) {
    keyed = KeyPhotoBitmap(photo, layout->photo->mapping);
  }
  if (!DrawFaceOn(*canvas, *layout, faces_.items.data(), faces_.items.size(),
                  keyed ? &*keyed : nullptr)) {
    return nullptr;
  }
  return canvas->Release();
}

HBITMAP FaceDrawer::DrawFront() const { return Draw(faces_.front, photo_.get()); }

HBITMAP FaceDrawer::DrawBack() const { return Draw(faces_.back, nullptr); }

int FaceDrawer::Save(bool front, uint8_t* buffer, int32_t& size) const {
  if (buffer == nullptr || size < 0) return 0;
  int result = 0;
  {
    UniqueBitmap face(front ? DrawFront() : DrawBack());
    if (face) result = EncodeBitmapImage(face.get(), buffer, size);
  }
  const std::u16string& fileName = front ? faces_.frontFileName : faces_.backFileName;
  WriteWholeFile(outputFolder_ + L"\\" + WideText(fileName), buffer, size);
  return result;
}

int FaceDrawer::SaveFront(uint8_t* buffer, int32_t& size) const { return Save(true, buffer, size); }

int FaceDrawer::SaveBack(uint8_t* buffer, int32_t& size) const { return Save(false, buffer, size); }

}  // namespace idmod
