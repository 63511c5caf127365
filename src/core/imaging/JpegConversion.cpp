#include "core/imaging/JpegConversion.h"

#include <objidl.h>
#include <windows.h>
// GDI+ needs the Windows and COM types declared first.
#include <gdiplus.h>

#include <cwchar>
#include <vector>

#include "core/imaging/Base64.h"
#include "platform/win/JpegEncoder.h"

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

bool BitmapToJpeg(const uint8_t* bitmap, int32_t bitmapLength, uint8_t* output, int32_t& size,
                  int32_t quality) {
  if (bitmap == nullptr || bitmapLength <= 0 || output == nullptr || size <= 0) return false;

  StreamRelease input;
  if (CreateStreamOnHGlobal(nullptr, TRUE, &input.stream) != S_OK) return false;
  LARGE_INTEGER zero = {};
  ULARGE_INTEGER empty = {};
  input.stream->Seek(zero, STREAM_SEEK_SET, nullptr);
  input.stream->SetSize(empty);
  ULONG written = 0;
  input.stream->Write(bitmap, static_cast<ULONG>(bitmapLength), &written);

  BitmapRelease image;
  DllExports::GdipCreateBitmapFromStream(input.stream, &image.bitmap);

  StreamRelease out;
  if (CreateStreamOnHGlobal(nullptr, TRUE, &out.stream) != S_OK) return false;

  // The save's own result is not what decides: bytes that do not decode as a
  // bitmap save nothing, and the caller sees a JPEG of length 0.
  CLSID jpeg;
  if (image.bitmap != nullptr && FindJpegEncoder(jpeg)) {
    EncoderParameters parameters;
    ULONG value = static_cast<ULONG>(quality);
    parameters.Count = 1;
    parameters.Parameter[0].Guid = EncoderQuality;
    parameters.Parameter[0].NumberOfValues = 1;
    parameters.Parameter[0].Type = EncoderParameterValueTypeLong;
    parameters.Parameter[0].Value = &value;
    DllExports::GdipSaveImageToStream(image.bitmap, out.stream, &jpeg, &parameters);
  }

  ULARGE_INTEGER end = {};
  out.stream->Seek(zero, STREAM_SEEK_END, &end);
  int32_t length = static_cast<int32_t>(end.QuadPart);
  if (size < length) {
    size = length;
    return false;
  }
  out.stream->Seek(zero, STREAM_SEEK_SET, nullptr);
  ULONG read = 0;
  if (length > 0) out.stream->Read(output, static_cast<ULONG>(length), &read);
  size = static_cast<int32_t>(read);
  return true;
}

char* PhotoToJpegBase64(CardRecord& record) {
  int32_t length = kJpgDataSize;
  bool converted = BitmapToJpeg(record.BMPData, kBMPDataSize, record.JpgData, length, 100);
  if (converted) record.JpgLength = length;
  if (!converted || length <= 0) return nullptr;
  return Base64Alloc(record.JpgData, static_cast<size_t>(length));
}

}  // namespace idmod
