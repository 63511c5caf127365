#include "core/faces/BitmapImageEncoding.h"

#include <cstring>
#include <limits>

#include "core/faces/BitmapFileFormat.h"
#include "core/faces/GdiResources.h"

namespace idmod {

int DisplayBitDepth() {
  UniqueDc display(CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr));
  const int bits = GetDeviceCaps(display.get(), BITSPIXEL);
  const int planes = GetDeviceCaps(display.get(), PLANES);
  return BitmapBitDepth(bits * planes);
}

int EncodeBitmapImage(HBITMAP bitmap, uint8_t* buffer, int32_t& size) {
  const int bitsPerPixel = DisplayBitDepth();
  BITMAP bitmapSize;
  if (GetObjectW(bitmap, sizeof bitmapSize, &bitmapSize) == 0) return 0;
  const BitmapFileLayout layout =
      MakeBitmapFileLayout(bitsPerPixel, bitmapSize.bmWidth, bitmapSize.bmHeight);
  if (layout.fileSize > std::numeric_limits<int32_t>::max()) return 0;

  const SIZE_T blockSize =
      static_cast<SIZE_T>(kBitmapInfoHeaderSize + layout.colourTableSize + layout.pixelDataSize);
  UniqueGlobal block(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, blockSize));
  if (!block) return 0;
  GlobalLockGuard locked(block.get());
  auto* blockBytes = static_cast<uint8_t*>(locked.data());
  if (blockBytes == nullptr) return 0;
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

  // The capacity the caller declared bounds the write. The buffer is the pipeline's own, so it
  // is not probed.
  if (layout.fileSize > size) return 0;
  const auto fileHeader = BitmapFileHeaderBytes(layout);
  std::memcpy(buffer, fileHeader.data(), fileHeader.size());
  std::memcpy(buffer + fileHeader.size(), blockBytes, blockSize);
  size = static_cast<int32_t>(layout.fileSize);
  return 1;
}

}  // namespace idmod
