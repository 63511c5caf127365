#include "faces/FaceDrawer.h"

#include <cstring>
#include <utility>

#include "faces/FaceCanvas.h"
#include "faces/FaceFileSaving.h"
#include "faces/WideText.h"

namespace idmod {

UniqueBitmap PhotoFromBitmapFile(const uint8_t* bitmapFile, size_t length) {
  constexpr size_t kHeaders = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
  if (bitmapFile == nullptr || length < kHeaders || bitmapFile[0] != 'B' || bitmapFile[1] != 'M') {
    return UniqueBitmap();
  }
  BITMAPFILEHEADER file;
  BITMAPINFO info = {};
  std::memcpy(&file, bitmapFile, sizeof file);
  std::memcpy(&info.bmiHeader, bitmapFile + sizeof file, sizeof info.bmiHeader);
  const BITMAPINFOHEADER& header = info.bmiHeader;
  if (header.biSize != sizeof(BITMAPINFOHEADER) || header.biBitCount != 24 ||
      header.biCompression != BI_RGB || header.biWidth <= 0 || header.biHeight <= 0 ||
      header.biWidth > 4096 || header.biHeight > 4096) {
    return UniqueBitmap();
  }
  const size_t rowBytes = ((size_t(header.biWidth) * 24 + 31) / 32) * 4;
  const size_t pixelBytes = rowBytes * size_t(header.biHeight);
  if (file.bfOffBits < kHeaders || file.bfOffBits > length ||
      length - file.bfOffBits < pixelBytes) {
    return UniqueBitmap();
  }
  void* bits = nullptr;
  UniqueBitmap photo(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!photo || bits == nullptr) return UniqueBitmap();
  std::memcpy(bits, bitmapFile + file.bfOffBits, pixelBytes);
  return photo;
}

FaceDrawer::FaceDrawer(HMODULE templates, std::wstring moduleFolder, CardFaces faces,
                       UniqueBitmap photo)
    : templates_(templates),
      moduleFolder_(std::move(moduleFolder)),
      faces_(std::move(faces)),
      photo_(std::move(photo)) {}

HBITMAP FaceDrawer::Draw(const FaceLayout* layout, HBITMAP photo) const {
  if (layout == nullptr) return nullptr;
  return DrawFace(templates_, *layout, faces_.items.data(), faces_.items.size(), photo);
}

HBITMAP FaceDrawer::DrawFront() const { return Draw(faces_.front, photo_.get()); }

// The null photo makes DrawFaceSteps skip the overlay even if a back layout had a place for one.
HBITMAP FaceDrawer::DrawBack() const { return Draw(faces_.back, nullptr); }

std::wstring FaceDrawer::FacePath(const std::u16string& fileName) const {
  return moduleFolder_ + L"\\" + WideText(fileName);
}

// Drawing is passed as a callback, so SaveFaceImage can refuse a null buffer before a bitmap is
// made.
int FaceDrawer::SaveFront(uint8_t* buffer, int32_t& size) const {
  return SaveFaceImage([this] { return DrawFront(); }, buffer, size,
                       FacePath(faces_.frontFileName));
}

int FaceDrawer::SaveBack(uint8_t* buffer, int32_t& size) const {
  return SaveFaceImage([this] { return DrawBack(); }, buffer, size, FacePath(faces_.backFileName));
}

}  // namespace idmod
