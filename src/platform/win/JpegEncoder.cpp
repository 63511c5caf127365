#include "platform/win/JpegEncoder.h"

#include <objidl.h>
// GDI+ needs the Windows and COM types declared first.
#include <gdiplus.h>

#include <cstdint>
#include <cwchar>
#include <vector>

namespace idmod {

bool LookUpJpegEncoder(CLSID& clsid) {
  using namespace Gdiplus;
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

}  // namespace idmod
