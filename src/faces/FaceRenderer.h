// What the four card kinds' face renderers share: the module that holds the templates, the
// folder the face files go to, and the holder's photo.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "faces/GdiResources.h"

namespace idmod {

class FaceRenderer {
 public:
  FaceRenderer(HMODULE resourceModule, const std::wstring& moduleFolder);
  virtual ~FaceRenderer() = default;
  FaceRenderer(const FaceRenderer&) = delete;
  FaceRenderer& operator=(const FaceRenderer&) = delete;

  // Loads the 102 x 126 photo bitmap file. A path at which nothing exists changes nothing, so the
  // photo held from before stays; a file that does not load leaves no photo and an empty path.
  void SetPhotoFile(const std::wstring& path);
  // Takes the photo straight from the bytes of its bitmap file (the card record's decoded photo),
  // as SetPhotoFile would load that file; bytes that are not a 24-bit bitmap file leave no photo.
  void SetPhotoBitmap(const uint8_t* bitmapFile, size_t length);
  // For a card without a decoded photo: its faces show the template's photo area, never the
  // photo of an earlier card.
  void ClearPhoto();
  const std::wstring& PhotoPath() const { return photoPath_; }
  bool HasPhoto() const { return static_cast<bool>(photo_); }

  // A new bitmap of the drawn face, owned by the caller, or nullptr.
  virtual HBITMAP DrawFront() = 0;
  virtual HBITMAP DrawBack() = 0;

  // Draw, encode into `buffer` (capacity in `size` on entry, image length on return) and write
  // the face's file in the module folder; 1 when the image was produced.
  int SaveFront(uint8_t* buffer, int32_t& size);
  int SaveBack(uint8_t* buffer, int32_t& size);

 protected:
  HMODULE resourceModule() const { return resourceModule_; }
  HBITMAP photo() const { return photo_.get(); }
  virtual const wchar_t* FrontFileName() const = 0;
  virtual const wchar_t* BackFileName() const = 0;

 private:
  HMODULE resourceModule_;
  std::wstring moduleFolder_;
  UniqueBitmap photo_;
  std::wstring photoPath_;
};

}  // namespace idmod
