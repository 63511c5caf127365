// The least a read can cost on this platform: the same platform calls on the same data as a read
// of Idmod.dll, and nothing of the library's own logic. Photo decoding through WltRS.dll with its
// copy in the temp work folder, GDI+ JPEG encodings at quality 100, each face template loaded
// and encoded with GetDIBits without drawing on it, and the same byte counts written to the same
// file names.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CardKinds.h"

namespace idmod::bench {

// The card's data as a read of it delivered: its compressed photo and fingerprint block, and
// how many bytes its text export file takes (the lines are the library's own logic, the write
// is not).
struct FloorCard {
  const CardKindCase* kind = nullptr;
  std::vector<uint8_t> compressedPhoto;  // 1024 bytes
  std::vector<uint8_t> fingerprint;      // 1024 bytes
  size_t textExportBytes = 0;
};

class ReadFloor {
 public:
  // `library` holds the face templates; `folder` is its own folder.
  ReadFloor(HMODULE library, const std::wstring& folder);
  ~ReadFloor();
  ReadFloor(const ReadFloor&) = delete;
  ReadFloor& operator=(const ReadFloor&) = delete;

  // Empty when the floor can run; otherwise what is missing.
  const std::string& Problem() const { return problem_; }

  // The work of a mode-1 read; false when a platform call failed.
  bool FullRead(const FloorCard& card);
  // The work of a mode-3 read: photo decoding and the photo's JPEG.
  bool PhotoRead(const FloorCard& card);

 private:
  bool DecodePhoto(const FloorCard& card);
  bool EncodeJpeg(const uint8_t* bitmap, size_t length, std::vector<uint8_t>& jpeg);
  bool EncodeFace(int templateId, std::vector<uint8_t>& image);

  HMODULE library_;
  std::wstring folder_;
  std::wstring tempPhotoPath_;
  std::string problem_;
  HMODULE decoder_ = nullptr;
  int(__stdcall* getBmp_)(char*, char*) = nullptr;
  ULONG_PTR gdiplusToken_ = 0;
  CLSID jpegEncoder_{};
  int bitsPerPixel_ = 24;
  std::vector<uint8_t> bitmap_;
  std::vector<uint8_t> photoJpeg_;
  std::vector<uint8_t> frontImage_;
  std::vector<uint8_t> backImage_;
  std::vector<uint8_t> frontJpeg_;
  std::vector<uint8_t> backJpeg_;
  std::vector<uint8_t> textExport_;
};

}  // namespace idmod::bench
