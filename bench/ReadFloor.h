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

#include "BenchFloor.h"

namespace idmod::bench {

class ReadFloor : public BenchFloor {
 public:
  // `library` holds the face templates; `folder` is its own folder.
  ReadFloor(HMODULE library, const std::wstring& folder);
  ~ReadFloor() override;
  ReadFloor(const ReadFloor&) = delete;
  ReadFloor& operator=(const ReadFloor&) = delete;

  const std::string& Problem() const override { return problem_; }
  bool Plan(const uint8_t* textRecord, FloorCard& card) override;
  bool FullRead(const FloorCard& card) override;
  bool PhotoRead(const FloorCard& card) override;
  std::vector<uint8_t> FrontBitmap() const override { return frontImage_; }
  std::vector<uint8_t> BackBitmap() const override { return backImage_; }
  std::vector<uint8_t> FrontJpeg() const override { return frontJpeg_; }
  std::vector<uint8_t> BackJpeg() const override { return backJpeg_; }
  std::vector<uint8_t> PhotoJpeg() const override { return photoJpeg_; }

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
