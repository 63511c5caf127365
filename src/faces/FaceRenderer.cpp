#include "faces/FaceRenderer.h"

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
