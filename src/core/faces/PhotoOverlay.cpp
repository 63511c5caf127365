/*
 * Lays a photo bitmap on a face bitmap by working directly on the pixel memory of both. Each
 * bitmap is first reduced to a pointer to its top row and a signed stride, which hides the storage
 * order from the steps that follow. The photo is copied and keyed from those rows, so its own
 * bitmap stays unchanged, and only the face is written.
 */
#include "core/faces/PhotoOverlay.h"

#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/faces/PhotoRules.h"

namespace idmod {

namespace {

struct DibRows {
  uint8_t* top;
  ptrdiff_t stride;  // negative for rows kept bottom-up
  int width;
  int height;
};

std::optional<DibRows> Rows24(HBITMAP bitmap) {
  DIBSECTION dib;
  if (bitmap == nullptr || GetObjectW(bitmap, sizeof dib, &dib) != sizeof dib ||
      dib.dsBm.bmBits == nullptr || dib.dsBm.bmBitsPixel != 24 ||
      dib.dsBmih.biCompression != BI_RGB || dib.dsBm.bmWidth <= 0) {
    return std::nullopt;
  }
  auto* bits = static_cast<uint8_t*>(dib.dsBm.bmBits);
  const ptrdiff_t rowBytes = dib.dsBm.bmWidthBytes;
  const int height = dib.dsBm.bmHeight < 0 ? -dib.dsBm.bmHeight : dib.dsBm.bmHeight;
  if (height == 0) return std::nullopt;
  // A positive height in the header means the bottom row is stored first. With 126 rows of 308
  // bytes the top row starts at 125 * 308 = 38500 and the stride is -308.
  if (dib.dsBmih.biHeight > 0) {
    return DibRows{bits + (height - 1) * rowBytes, -rowBytes, dib.dsBm.bmWidth, height};
  }
  return DibRows{bits, rowBytes, dib.dsBm.bmWidth, height};
}

}  // namespace

void OverlayPhoto(HBITMAP face, HBITMAP photo, const PhotoPlacement& placement) {
  const std::optional<DibRows> faceRows = Rows24(face);
  const std::optional<DibRows> photoRows = Rows24(photo);
  if (!faceRows || !photoRows) return;
  GdiFlush();
  const KeyedPhoto keyed = KeyPhotoRows(photoRows->top, photoRows->stride, photoRows->width,
                                        photoRows->height, placement.mapping);
  LayKeyedPhoto(keyed, placement, faceRows->top, faceRows->width, faceRows->height,
                faceRows->stride, 3);
}

}  // namespace idmod
