#include "ReadFloor.h"

#include <gdiplus.h>
#include <objidl.h>

#include <cstring>
#include <cwchar>
#include <vector>

#include "core/faces/BitmapFileFormat.h"

namespace idmod::bench {
namespace {

using namespace Gdiplus;

constexpr size_t kPhotoBitmapSize = 38862;
constexpr size_t kBlockSize = 1024;
constexpr BYTE kGb2312Charset = 134;

// GDI+'s JPEG encoder among the installed image encoders, by its MIME type.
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

// Over the old bytes, then cut to the new length where the old bytes were more: the same bytes on
// disk as CREATE_ALWAYS, which empties the file first and makes the file system give its blocks
// back and take them again. The size needs no round trip to the wine server, the cut does.
bool WriteWhole(const std::wstring& path, const void* bytes, size_t count) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER former{};
  const bool longer = GetLastError() == ERROR_ALREADY_EXISTS &&
                      (!GetFileSizeEx(file, &former) ||
                       static_cast<ULONGLONG>(former.QuadPart) > count);
  DWORD written = 0;
  const BOOL ok = WriteFile(file, bytes, static_cast<DWORD>(count), &written, nullptr) &&
                  (!longer || SetEndOfFile(file));
  CloseHandle(file);
  return ok && written == count;
}

// The card kinds' file names are ASCII.
std::wstring Widen(const char* name) {
  std::wstring wide;
  for (; *name != '\0'; ++name) wide += static_cast<wchar_t>(*name);
  return wide;
}

// Releases the stream on every return path of EncodeJpeg.
struct StreamOwner {
  IStream* stream = nullptr;
  ~StreamOwner() {
    if (stream) stream->Release();
  }
};

struct ImageOwner {
  GpBitmap* bitmap = nullptr;
  ~ImageOwner() {
    if (bitmap) DllExports::GdipDisposeImage(bitmap);
  }
};

}  // namespace

ReadFloor::ReadFloor(HMODULE library, const std::wstring& folder)
    : library_(library), folder_(folder), bitmap_(kPhotoBitmapSize) {
  // The decoder the library loaded from its folder; loading it again only counts a reference.
  decoder_ = LoadLibraryW((folder_ + L"\\WltRS.dll").c_str());
  if (decoder_ != nullptr) {
    getBmp_ = reinterpret_cast<int(__stdcall*)(char*, char*)>(
        reinterpret_cast<void*>(GetProcAddress(decoder_, "GetBmp")));
  }
  if (getBmp_ == nullptr) {
    problem_ = "no GetBmp in WltRS.dll";
    return;
  }
  GdiplusStartupInput input;
  if (GdiplusStartup(&gdiplusToken_, &input, nullptr) != Ok || !LookUpJpegEncoder(jpegEncoder_)) {
    problem_ = "no GDI+ JPEG encoder";
    return;
  }
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  std::wstring work = temp;
  if (!work.empty() && work.back() != L'\\') work += L'\\';
  work += L"vuzevadiriv\\";
  CreateDirectoryW(work.c_str(), nullptr);
  tempPhotoPath_ = work + L"\\zp.bmp";
  canvas_ = CreateCompatibleDC(nullptr);
  if (canvas_ == nullptr) {
    problem_ = "no memory context";
    return;
  }
  SetBkMode(canvas_, TRANSPARENT);
  // The display's depth is a fact of the machine, looked up once.
  HDC display = CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
  if (display != nullptr) {
    bitsPerPixel_ = GetDeviceCaps(display, BITSPIXEL) * GetDeviceCaps(display, PLANES) > 8 ? 24 : 8;
    DeleteDC(display);
  }
}

ReadFloor::~ReadFloor() {
  if (canvas_ != nullptr) DeleteDC(canvas_);
  for (const auto& [height, font] : fonts_) DeleteObject(font);
  if (gdiplusToken_ != 0) GdiplusShutdown(gdiplusToken_);
  if (decoder_ != nullptr) FreeLibrary(decoder_);
}

bool ReadFloor::DecodePhoto(const FloorCard& card) {
  char* compressed = reinterpret_cast<char*>(const_cast<uint8_t*>(card.compressedPhoto.data()));
  // The decoder reports success as 0, unlike the library's exports, which return 1. It is given no
  // buffer length, so bitmap_ must already have its full size.
  if (getBmp_(compressed, reinterpret_cast<char*>(bitmap_.data())) != 0) return false;
  return WriteWhole(tempPhotoPath_, bitmap_.data(), bitmap_.size());
}

bool ReadFloor::EncodeJpeg(const uint8_t* bitmap, size_t length, std::vector<uint8_t>& jpeg) {
  // The bitmap file's own pixel rows handed to GDI+ as they lie (bottom-up, 24 bits), so that
  // nothing is decoded: the same pixels, and the same JPEG bytes, as from a stream of the file.
  BITMAPFILEHEADER file;
  BITMAPINFOHEADER info;
  if (length < sizeof file + sizeof info) return false;
  std::memcpy(&file, bitmap, sizeof file);
  std::memcpy(&info, bitmap + sizeof file, sizeof info);
  if (info.biBitCount != 24 || info.biHeight <= 0 || info.biWidth <= 0) return false;
  const INT rowBytes = ((info.biWidth * 24 + 31) / 32) * 4;
  if (file.bfOffBits + static_cast<size_t>(rowBytes) * info.biHeight > length) return false;
  BYTE* bottom = const_cast<BYTE*>(bitmap) + file.bfOffBits;
  ImageOwner image;
  if (DllExports::GdipCreateBitmapFromScan0(info.biWidth, info.biHeight, -rowBytes,
                                            PixelFormat24bppRGB,
                                            bottom + static_cast<size_t>(rowBytes) *
                                                         (info.biHeight - 1),
                                            &image.bitmap) != Ok) {
    return false;
  }
  StreamOwner output;
  if (CreateStreamOnHGlobal(nullptr, TRUE, &output.stream) != S_OK) return false;
  EncoderParameters parameters;
  ULONG quality = 100;
  parameters.Count = 1;
  parameters.Parameter[0].Guid = EncoderQuality;
  parameters.Parameter[0].NumberOfValues = 1;
  parameters.Parameter[0].Type = EncoderParameterValueTypeLong;
  parameters.Parameter[0].Value = &quality;
  if (DllExports::GdipSaveImageToStream(image.bitmap, output.stream, &jpegEncoder_, &parameters) !=
      Ok) {
    return false;
  }
  LARGE_INTEGER zero = {};
  ULARGE_INTEGER end = {};
  output.stream->Seek(zero, STREAM_SEEK_END, &end);
  jpeg.resize(static_cast<size_t>(end.QuadPart));
  output.stream->Seek(zero, STREAM_SEEK_SET, nullptr);
  ULONG read = 0;
  output.stream->Read(jpeg.data(), static_cast<ULONG>(jpeg.size()), &read);
  return read == jpeg.size() && read > 0;
}

HFONT ReadFloor::FontFor(int height) {
  HFONT& font = fonts_[height];
  if (font == nullptr) {
    font = CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, kGb2312Charset, 0, 0, 0, 0,
                       L"黑体");
  }
  return font;
}

bool ReadFloor::Plan(const uint8_t* textRecord, FloorCard& card) {
  const int dpi = GetDeviceCaps(canvas_, LOGPIXELSX);
  const MeasurePoints measure = [this, dpi](const TextGroup& group, const std::u16string& text) {
    HGDIOBJ previous = SelectObject(canvas_, FontFor(group.fontHeight));
    const int extra = SetTextCharacterExtra(canvas_, group.spaced ? kSpacedCharacterExtra : 0);
    SIZE pixels{0, 0};
    GetTextExtentPoint32W(canvas_, reinterpret_cast<const wchar_t*>(text.c_str()),
                          static_cast<int>(text.size()), &pixels);
    SetTextCharacterExtra(canvas_, extra);
    SelectObject(canvas_, previous);
    return dpi > 0 ? static_cast<int>(pixels.cx * 72 / dpi) : 0;
  };
  if (!PlanCardFaces(textRecord, measure, card.faces)) return false;
  for (const StepGroup& group : card.faces.front.groups) FontFor(group.fontHeight);
  for (const StepGroup& group : card.faces.back.groups) FontFor(group.fontHeight);
  return true;
}

bool ReadFloor::EncodeFace(const FaceSteps& steps, std::vector<uint8_t>& image) {
  HBITMAP face = static_cast<HBITMAP>(LoadImageW(library_, MAKEINTRESOURCEW(steps.templateId),
                                                 IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  if (face == nullptr) return false;
  DIBSECTION size;
  GetObjectW(face, sizeof size, &size);
  if (steps.frame == FaceFrame::kDrawn) {
    HGDIOBJ previousBitmap = SelectObject(canvas_, face);
    HGDIOBJ previousFont = nullptr;
    for (const StepGroup& group : steps.groups) {
      HGDIOBJ replaced = SelectObject(canvas_, FontFor(group.fontHeight));
      if (previousFont == nullptr) previousFont = replaced;
      SetTextCharacterExtra(canvas_, group.spaced ? kSpacedCharacterExtra : 0);
      for (const StepText& text : group.texts) {
        TextOutW(canvas_, text.x, text.y, reinterpret_cast<const wchar_t*>(text.text.c_str()),
                 static_cast<int>(text.text.size()));
      }
    }
    SetTextCharacterExtra(canvas_, 0);
    if (previousFont != nullptr) SelectObject(canvas_, previousFont);
    SelectObject(canvas_, previousBitmap);
    if (steps.photo && size.dsBm.bmBits != nullptr && size.dsBm.bmBitsPixel == 24) {
      GdiFlush();
      const ptrdiff_t rowBytes = size.dsBm.bmWidthBytes;
      const int height = size.dsBm.bmHeight;
      auto* bits = static_cast<uint8_t*>(size.dsBm.bmBits);
      // Bottom-up rows unless the section says otherwise.
      uint8_t* top = size.dsBmih.biHeight > 0 ? bits + (height - 1) * rowBytes : bits;
      LayPhoto(bitmap_.data(), *steps.photo, top, size.dsBm.bmWidth, height,
               size.dsBmih.biHeight > 0 ? -rowBytes : rowBytes, 3);
    }
  }
  const BitmapFileLayout layout =
      MakeBitmapFileLayout(bitsPerPixel_, size.dsBm.bmWidth, size.dsBm.bmHeight);
  // Every byte is written below: the headers here, the pixels by GetDIBits.
  image.resize(static_cast<size_t>(layout.fileSize));
  const auto file = BitmapFileHeaderBytes(layout);
  const auto header = BitmapInfoHeaderBytes(layout, size.dsBm.bmWidth, size.dsBm.bmHeight);
  std::memcpy(image.data(), file.data(), file.size());
  std::memcpy(image.data() + file.size(), header.data(), header.size());
  auto* info = reinterpret_cast<BITMAPINFO*>(image.data() + file.size());
  HDC screen = GetDC(nullptr);
  const int rows = GetDIBits(screen, face, 0, static_cast<UINT>(size.dsBm.bmHeight),
                             image.data() + layout.pixelOffset, info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  DeleteObject(face);
  return rows == size.dsBm.bmHeight;
}

bool ReadFloor::FullRead(const FloorCard& card) {
  bool ok = DecodePhoto(card);
  ok = EncodeJpeg(bitmap_.data(), bitmap_.size(), photoJpeg_) && ok;
  textExport_.resize(card.textExportBytes);
  ok = WriteWhole(folder_ + L"\\wz.txt", textExport_.data(), textExport_.size()) && ok;
  ok = EncodeFace(card.faces.front, frontImage_) && ok;
  ok = WriteWhole(folder_ + L"\\" + Widen(card.kind->frontFile), frontImage_.data(),
                  frontImage_.size()) &&
       ok;
  ok = EncodeJpeg(frontImage_.data(), frontImage_.size(), frontJpeg_) && ok;
  ok = WriteWhole(folder_ + L"\\front.jpg", frontJpeg_.data(), frontJpeg_.size()) && ok;
  ok = EncodeFace(card.faces.back, backImage_) && ok;
  ok = WriteWhole(folder_ + L"\\" + Widen(card.kind->backFile), backImage_.data(),
                  backImage_.size()) &&
       ok;
  ok = EncodeJpeg(backImage_.data(), backImage_.size(), backJpeg_) && ok;
  ok = WriteWhole(folder_ + L"\\back.jpg", backJpeg_.data(), backJpeg_.size()) && ok;
  ok = WriteWhole(folder_ + L"\\xp.wlt", card.compressedPhoto.data(), kBlockSize) && ok;
  ok = WriteWhole(folder_ + L"\\fp.dat", card.fingerprint.data(), kBlockSize) && ok;
  return ok;
}

bool ReadFloor::PhotoRead(const FloorCard& card) {
  bool ok = DecodePhoto(card);
  return EncodeJpeg(bitmap_.data(), bitmap_.size(), photoJpeg_) && ok;
}

}  // namespace idmod::bench
