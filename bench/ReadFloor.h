// The least a read can cost on this platform: the platform's own calls doing the same job as a
// read of Idmod.dll, with no Idmod code between them. Photo decoding through WltRS.dll with its
// copy in the temp work folder; GDI+ JPEG encodings at quality 100; each face template loaded,
// every text drawn at its place with TextOutW in its font (made once, as a host keeps its fonts),
// the photo laid on with its near-white pixels keyed out, and the face encoded with GetDIBits;
// and the same byte counts written to the same file names. Where each text goes is worked out
// before the timing starts.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "CardKinds.h"
#include "FaceSteps.h"

namespace idmod::bench {

// The card's data as a read of it delivered: its compressed photo and fingerprint block, and
// how many bytes its text export file takes (the lines are the library's own logic, the write
// is not).
struct FloorCard {
  const CardKindCase* kind = nullptr;
  std::vector<uint8_t> compressedPhoto;  // 1024 bytes
  std::vector<uint8_t> fingerprint;      // 1024 bytes
  size_t textExportBytes = 0;
  CardFaceSteps faces;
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

  // Plans the faces of the card whose text record is `textRecord` (untimed); false when the
  // record is of no kind.
  bool Plan(const uint8_t* textRecord, FloorCard& card);

  // The work of a mode-1 read; false when a platform call failed.
  bool FullRead(const FloorCard& card);
  // The work of a mode-3 read: photo decoding and the photo's JPEG.
  bool PhotoRead(const FloorCard& card);

  // The bitmap file bytes of the last face drawn of each side.
  const std::vector<uint8_t>& FrontBitmap() const { return frontImage_; }
  const std::vector<uint8_t>& BackBitmap() const { return backImage_; }
  // The JPEG bytes of the last face drawn of each side.
  const std::vector<uint8_t>& FrontJpeg() const { return frontJpeg_; }
  const std::vector<uint8_t>& BackJpeg() const { return backJpeg_; }
  const std::vector<uint8_t>& PhotoJpeg() const { return photoJpeg_; }

 private:
  bool DecodePhoto(const FloorCard& card);
  bool EncodeJpeg(const uint8_t* bitmap, size_t length, std::vector<uint8_t>& jpeg);
  bool EncodeFace(const FaceSteps& steps, std::vector<uint8_t>& image);
  HFONT FontFor(int height);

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
  HDC canvas_ = nullptr;  // a memory context for drawing and measuring, made once
  std::map<int, HFONT> fonts_;
};

}  // namespace idmod::bench
