/*
 * Draws a face through the caller's callback, encodes it into the caller's buffer and writes that
 * buffer out as a file.
 */
#include "core/faces/FaceFileSaving.h"

#include "core/faces/BitmapImageEncoding.h"
#include "core/faces/GdiResources.h"
#include "core/files/BlockFile.h"

namespace idmod {

int SaveFaceImage(const std::function<HBITMAP()>& drawFace, uint8_t* buffer, int32_t& size,
                  const std::wstring& path) {
  // Returning here leaves an existing file at the path untouched.
  if (buffer == nullptr || size < 0) return 0;
  int result = 0;
  {
    UniqueBitmap face(drawFace());
    if (face) result = EncodeBitmapImage(face.get(), buffer, size);
  }
  WriteBlockFile(buffer, static_cast<size_t>(size), path);
  return result;
}

}  // namespace idmod
