#include "core/faces/FaceDrawer.h"

#include <cstring>
#include <optional>
#include <utility>

#include "core/faces/FaceCanvas.h"
#include "core/faces/FaceFileSaving.h"
#include "core/faces/PhotoRules.h"
#include "core/faces/WideText.h"

namespace idmod {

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
  return DrawFace(templates_, *layout, faces_.items.data(), faces_.items.size(), photo);
}

HBITMAP FaceDrawer::DrawFront() const { return Draw(faces_.front, photo_.get()); }

HBITMAP FaceDrawer::DrawBack() const { return Draw(faces_.back, nullptr); }

std::wstring FaceDrawer::FacePath(const std::u16string& fileName) const {
  return outputFolder_ + L"\\" + WideText(fileName);
}

int FaceDrawer::SaveFront(uint8_t* buffer, int32_t& size) const {
  return SaveFaceImage([this] { return DrawFront(); }, buffer, size,
                       FacePath(faces_.frontFileName));
}

int FaceDrawer::SaveBack(uint8_t* buffer, int32_t& size) const {
  return SaveFaceImage([this] { return DrawBack(); }, buffer, size, FacePath(faces_.backFileName));
}

}  // namespace idmod
