// EncodeJpeg with GDI+: the canvas's own pixel rows handed to GDI+ as they lie (nothing decoded)
// and saved as JPEG into a memory stream.
#include <objidl.h>
#include <windows.h>
// GDI+ needs the Windows and COM types declared first.
#include <gdiplus.h>

#include <cstdint>
#include <cwchar>
#include <vector>

#include "platform/FaceCanvas.h"

namespace idmod {

namespace {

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

}  // namespace idmod
