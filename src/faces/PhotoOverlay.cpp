#include "faces/PhotoOverlay.h"

#include <cstdint>
#include <limits>
#include <vector>

#include "faces/GdiResources.h"

namespace idmod {

namespace {

const COLORREF kKeyColour = RGB(kKeyColourRed, kKeyColourGreen, kKeyColourBlue);

// Walks the bits as 3-byte groups whatever the row padding: for the 102-pixel-wide card photo
// every group is one pixel.
void MapNearWhiteBytes(HBITMAP photo, const BITMAP& size) {
  const int64_t byteCount = int64_t{size.bmWidth} * size.bmHeight * 3;
  if (byteCount <= 0 || byteCount > std::numeric_limits<LONG>::max()) return;
  std::vector<BYTE> bits(static_cast<size_t>(byteCount));
  GetBitmapBits(photo, static_cast<LONG>(byteCount), bits.data());
  for (size_t i = 0; i + 3 <= bits.size(); i += 3) {
    if (bits[i] > 250 || bits[i + 1] > 250 || bits[i + 2] > 250) {
      bits[i] = kKeyColourBlue;
      bits[i + 1] = kKeyColourGreen;
      bits[i + 2] = kKeyColourRed;
    }
  }
  SetBitmapBits(photo, static_cast<DWORD>(byteCount), bits.data());
}

void MapNearWhitePixels(HDC photoDc, const BITMAP& size) {
  for (int x = 0; x < size.bmWidth; ++x) {
    for (int y = 0; y < size.bmHeight; ++y) {
      const COLORREF pixel = GetPixel(photoDc, x, y);
      if (GetRValue(pixel) >= 240 && GetGValue(pixel) >= 240 && GetBValue(pixel) >= 240) {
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
  if (placement.mapping == PhotoMapping::kPixelMapping) MapNearWhitePixels(photoDc.get(), size);
  const PhotoExtent destination = PhotoDestinationSize(placement.size, size.bmWidth, size.bmHeight);
  TransparentBlt(faceDc, placement.x, placement.y, destination.width, destination.height,
                 photoDc.get(), 0, 0, size.bmWidth, size.bmHeight, kKeyColour);
}

}  // namespace idmod
