#include "faces/FaceFileSaving.h"

#include "faces/BitmapImageEncoding.h"
#include "faces/GdiResources.h"

namespace idmod {

namespace {

void WriteWholeFile(const std::wstring& path, const uint8_t* bytes, int32_t length) {
  if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) DeleteFileW(path.c_str());
  const HANDLE opened = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return;
  UniqueFile file(opened);
  DWORD written = 0;
  WriteFile(file.get(), bytes, static_cast<DWORD>(length), &written, nullptr);
}

}  // namespace

int SaveFaceImage(const std::function<HBITMAP()>& drawFace, uint8_t* buffer, int32_t& size,
                  const std::wstring& path) {
  if (size < 0 || IsBadWritePtr(buffer, static_cast<UINT_PTR>(size))) return 0;
  int result = 0;
  {
    UniqueBitmap face(drawFace());
    if (face) result = EncodeBitmapImage(face.get(), buffer, size);
  }
  WriteWholeFile(path, buffer, size);
  return result;
}

}  // namespace idmod
