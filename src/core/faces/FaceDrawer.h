// The one drawer of card faces: any kind's layouts and items drawn onto the templates, with the
// current card's photo, then encoded and saved as bitmap files.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/faces/CardFaces.h"
#include "core/faces/GdiResources.h"

namespace idmod {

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
  // the face's file in the output folder; 1 when the image was produced.
  int SaveFront(uint8_t* buffer, int32_t& size) const;
  int SaveBack(uint8_t* buffer, int32_t& size) const;

 private:
  HBITMAP Draw(const FaceLayout* layout, HBITMAP photo) const;
  std::wstring FacePath(const std::u16string& fileName) const;

  HMODULE templates_;
  std::wstring outputFolder_;
  CardFaces faces_;
  UniqueBitmap photo_;
};

}  // namespace idmod
