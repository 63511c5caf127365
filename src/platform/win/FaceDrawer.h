// The catalogue faces with GDI, as handles: a drawer of one card's faces onto the templates among
// a module's resources, each face a bitmap of its own, encoded and saved as a bitmap file. The
// drawing itself is the core's (core/imaging/FaceImages.h) on the GDI canvas of FaceCanvas.cpp.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/faces/CardFaces.h"
#include "platform/win/GdiResources.h"

namespace idmod {

// Bits per pixel of the encoding, from the display's bits per pixel and planes.
int DisplayBitDepth();

// The complete bytes of the bitmap file of `bitmap`, at the display's colour depth; empty when it
// cannot be encoded.
std::vector<uint8_t> EncodeBitmapFile(HBITMAP bitmap);

// Writes the encoded bitmap image of `bitmap` into `buffer`, whose capacity `size` holds on entry;
// sets `size` to the image length and returns 1. Returns 0 and leaves `size` alone when the
// image does not fit the capacity or cannot be encoded.
int EncodeBitmapImage(HBITMAP bitmap, uint8_t* buffer, int32_t& size);

// The photo as a 24-bit DIB section, from the bytes of its bitmap file (the card record's decoded
// photo); nothing for bytes that are not an uncompressed 24-bit bitmap file.
UniqueBitmap PhotoFromBitmapFile(const uint8_t* bitmapFile, size_t length);

class FaceDrawer {
 public:
  // `templates` is the module whose resources hold the face templates; the faces are saved into
  // `outputFolder`. Without a photo the faces show the template's photo area, never an earlier
  // card's photo.
  FaceDrawer(HMODULE templates, std::wstring outputFolder, CardFaces faces, UniqueBitmap photo);
  FaceDrawer(const FaceDrawer&) = delete;
  FaceDrawer& operator=(const FaceDrawer&) = delete;

  bool HasPhoto() const { return static_cast<bool>(photo_); }

  // A new bitmap of the drawn face, owned by the caller, or nullptr. Only the front shows the
  // photo.
  HBITMAP DrawFront() const;
  HBITMAP DrawBack() const;

  // Draw, encode into `buffer` (capacity in `size` on entry, image length on return) and write
  // the face's file in the output folder; 1 when the image was produced. The file is replaced by
  // the first `size` bytes of the buffer as the encoding leaves them, whether or not the face
  // came out.
  int SaveFront(uint8_t* buffer, int32_t& size) const;
  int SaveBack(uint8_t* buffer, int32_t& size) const;

 private:
  HBITMAP Draw(const FaceLayout* layout, HBITMAP photo) const;
  int Save(bool front, uint8_t* buffer, int32_t& size) const;

  HMODULE templates_;
  std::wstring outputFolder_;
  CardFaces faces_;
  UniqueBitmap photo_;
};

}  // namespace idmod
