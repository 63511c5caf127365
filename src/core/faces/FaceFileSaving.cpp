#include "core/faces/FaceFileSaving.h"

#include "core/faces/BitmapImageEncoding.h"
#include "core/faces/GdiResources.h"
#include "platform/win/FileHandle.h"

namespace idmod {

namespace {

void WriteWholeFile(const std::wstring& path, const uint8_t* bytes, int32_t length) {
  FileHandle file = OpenForOverwrite(path);
  if (!file) return;
  DWORD written = 0;
  WriteFile(file.get(), bytes, static_cast<DWORD>(length), &written, nullptr);
}

}  // namespace

int SaveFaceImage(const std::function<HBITMAP()>& drawFace, uint8_t* buffer, int32_t& size,
                  const std::wstring& path) {
  if (buffer == nullptr || size < 0) return 0;
  int result = 0;
  {
    UniqueBitmap face(drawFace());
    if (face) result = EncodeBitmapImage(face.get(), buffer, size);
  }
  WriteWholeFile(path, buffer, size);
  return result;
}

}  // namespace idmod
