/*
 * Holds the photo that the faces are drawn with and turns a drawn face into a saved image. Both
 * setters replace one owned bitmap. Saving passes the derived class's draw method to SaveFaceImage
 * as a callback, so the photo and the items have to be in place before a save.
 */
#include "faces/FaceRenderer.h"

#include <cstring>

#include "faces/FaceFileSaving.h"

namespace idmod {

FaceRenderer::FaceRenderer(HMODULE resourceModule, const std::wstring& moduleFolder)
    : resourceModule_(resourceModule), moduleFolder_(moduleFolder) {}

void FaceRenderer::SetPhotoFile(const std::wstring& path) {
  if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return;
  photo_.reset();
  photo_.reset(
      static_cast<HBITMAP>(LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0,
                                      LR_CREATEDIBSECTION | LR_DEFAULTSIZE | LR_LOADFROMFILE)));
  photoPath_ = photo_ ? path : std::wstring();
}

void FaceRenderer::SetPhotoBitmap(const uint8_t* bitmapFile, size_t length) {
  // Clearing first means that each early return below leaves neither a photo nor an old path.
  ClearPhoto();
  constexpr size_t kHeaders = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
  if (bitmapFile == nullptr || length < kHeaders || bitmapFile[0] != 'B' || bitmapFile[1] != 'M') {
    return;
  }
  BITMAPFILEHEADER file;
  BITMAPINFO info = {};
  std::memcpy(&file, bitmapFile, sizeof file);
  std::memcpy(&info.bmiHeader, bitmapFile + sizeof file, sizeof info.bmiHeader);
  const BITMAPINFOHEADER& header = info.bmiHeader;
  // Only positive heights pass, so the file's rows are bottom-up, the same order as in the section
  // created below.
  if (header.biSize != sizeof(BITMAPINFOHEADER) || header.biBitCount != 24 ||
      header.biCompression != BI_RGB || header.biWidth <= 0 || header.biHeight <= 0 ||
      header.biWidth > 4096 || header.biHeight > 4096) {
    return;
  }
  // Rows are padded to four bytes: 102 pixels take 306 bytes and fill 308.
  const size_t rowBytes = ((size_t(header.biWidth) * 24 + 31) / 32) * 4;
  const size_t pixelBytes = rowBytes * size_t(header.biHeight);
  // The offset is compared with the length before the subtraction, which would otherwise wrap
  // around.
  if (file.bfOffBits < kHeaders || file.bfOffBits > length ||
      length - file.bfOffBits < pixelBytes) {
    return;
  }
  void* bits = nullptr;
  HBITMAP photo = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (photo == nullptr || bits == nullptr) {
    if (photo) DeleteObject(photo);
    return;
  }
  std::memcpy(bits, bitmapFile + file.bfOffBits, pixelBytes);
  photo_.reset(photo);
}

void FaceRenderer::ClearPhoto() {
  photo_.reset();
  photoPath_.clear();
}

int FaceRenderer::SaveFront(uint8_t* buffer, int32_t& size) {
  return SaveFaceImage([this] { return DrawFront(); }, buffer, size,
                       moduleFolder_ + FrontFileName());
}

int FaceRenderer::SaveBack(uint8_t* buffer, int32_t& size) {
  return SaveFaceImage([this] { return DrawBack(); }, buffer, size, moduleFolder_ + BackFileName());
}

}  // namespace idmod
