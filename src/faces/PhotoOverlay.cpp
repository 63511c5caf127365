#include "faces/PhotoOverlay.h"

#include <cstdint>
#include <limits>
#include <vector>

#include "faces/GdiResources.h"
#include "faces/PhotoRules.h"

namespace idmod {

namespace {

const COLORREF kKeyColour = RGB(kKeyColourRed, kKeyColourGreen, kKeyColourBlue);

// The byte mapping runs over the bits as GetBitmapBits hands them out, rows padded to even bytes.
void MapNearWhiteBytes(HBITMAP photo, const BITMAP& size) {
  const int64_t byteCount = int64_t{size.bmWidth} * size.bmHeight * 3;
  if (byteCount <= 0 || byteCount > std::numeric_limits<LONG>::max()) return;
  std::vector<BYTE> bits(static_cast<size_t>(byteCount));
  GetBitmapBits(photo, static_cast<LONG>(byteCount), bits.data());
  MapNearWhiteByteGroups(bits.data(), bits.size());
  SetBitmapBits(photo, static_cast<DWORD>(byteCount), bits.data());
}

// The card photo is loaded as a 24-bit DIB section, so its pixels can be keyed where they lie:
// the same pixels change to the same colour as with GetPixel and SetPixel, without two GDI calls
// for each of its 12,852 pixels. False for any other kind of bitmap.
bool MapNearWhiteDibPixels(HBITMAP photo) {
  DIBSECTION dib;
  if (GetObjectW(photo, sizeof dib, &dib) != sizeof dib || dib.dsBm.bmBits == nullptr ||
      dib.dsBm.bmBitsPixel != 24 || dib.dsBmih.biCompression != BI_RGB) {
    return false;
  }
  GdiFlush();
  const LONG height = dib.dsBm.bmHeight < 0 ? -dib.dsBm.bmHeight : dib.dsBm.bmHeight;
  MapNearWhitePixelRows(static_cast<BYTE*>(dib.dsBm.bmBits), static_cast<size_t>(dib.dsBm.bmWidth),
                        static_cast<size_t>(height), static_cast<size_t>(dib.dsBm.bmWidthBytes));
  return true;
}

void MapNearWhitePixels(HDC photoDc, const BITMAP& size) {
  for (int x = 0; x < size.bmWidth; ++x) {
    for (int y = 0; y < size.bmHeight; ++y) {
      const COLORREF pixel = GetPixel(photoDc, x, y);
      if (MapsToKeyColour(PhotoMapping::kPixelMapping, GetRValue(pixel), GetGValue(pixel),
                          GetBValue(pixel))) {
        SetPixel(photoDc, x, y, kKeyColour);
      }
    }
  }
}

}  // namespace

void OverlayPhoto(HDC faceDc, HBITMAP photo, const PhotoPlacement& placement) {
  UniqueDc photoDc(CreateCompatibleDC(nullptr));
  BITMAP size;
  if (!photoDc || GetObjectW(photo, sizeof size, &size) == 0) return;
  if (placement.mapping == PhotoMapping::kByteMapping) MapNearWhiteBytes(photo, size);
  ScopedSelection selection(photoDc.get(), photo);
  if (placement.mapping == PhotoMapping::kPixelMapping && !MapNearWhiteDibPixels(photo)) {
    MapNearWhitePixels(photoDc.get(), size);
  }
  const PhotoExtent destination = PhotoDestinationSize(placement.size, size.bmWidth, size.bmHeight);
  TransparentBlt(faceDc, placement.x, placement.y, destination.width, destination.height,
                 photoDc.get(), 0, 0, size.bmWidth, size.bmHeight, kKeyColour);
}

}  // namespace idmod
