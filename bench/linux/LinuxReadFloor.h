// The least a read of libidmod.so can cost here: the platform's own calls doing the same job,
// with no Idmod code between them. The photo decoded by libWltRS.so's GetBmp and kept as zp.bmp
// in the temp work folder; the photo's JPEG by libjpeg-turbo; for each face, the template's
// pixels copied onto a kept cairo surface, every text shaped by harfbuzz and drawn by cairo at
// its place in its font, the photo laid on with its near-white pixels keyed out, the bitmap
// file's rows and the JPEG (quality 100) made from that surface; and every file of the mode
// written over its old bytes and cut to its length. Where each text goes is worked out before the timing starts.
#pragma once

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchFloor.h"

typedef struct hb_buffer_t hb_buffer_t;

namespace idmod::bench {

class LinuxReadFloor : public BenchFloor {
 public:
  // `folder` holds the installed library and its photo decoder; the templates come from
  // `templateFolder` (the source tree's pictures, as built into the library), the face font from
  // `fontFile`.
  LinuxReadFloor(const std::string& folder, const std::string& templateFolder,
                 const std::string& fontFile);
  ~LinuxReadFloor() override;
  LinuxReadFloor(const LinuxReadFloor&) = delete;
  LinuxReadFloor& operator=(const LinuxReadFloor&) = delete;

  const std::string& Problem() const override { return problem_; }
  bool Plan(const uint8_t* textRecord, FloorCard& card) override;
  bool FullRead(const FloorCard& card) override;
  bool PhotoRead(const FloorCard& card) override;
  std::vector<uint8_t> FrontBitmap() const override { return frontImage_; }
  std::vector<uint8_t> BackBitmap() const override { return backImage_; }
  std::vector<uint8_t> FrontJpeg() const override { return Prefix(frontJpeg_, frontJpegLength_); }
  std::vector<uint8_t> BackJpeg() const override { return Prefix(backJpeg_, backJpegLength_); }
  std::vector<uint8_t> PhotoJpeg() const override { return Prefix(photoJpeg_, photoJpegLength_); }

 private:
  struct Font;
  struct Template;
  static std::vector<uint8_t> Prefix(const std::vector<uint8_t>& bytes, size_t length) {
    return std::vector<uint8_t>(bytes.begin(), bytes.begin() + std::min(length, bytes.size()));
  }
  const Font& FontFor(int height, bool spaced);
  bool DecodePhoto(const FloorCard& card);
  bool DrawFace(const FaceSteps& steps, std::vector<uint8_t>& image, std::vector<uint8_t>& jpeg,
                size_t& jpegLength);

  std::string folder_;
  std::string tempPhotoPath_;
  std::string problem_;
  void* decoder_ = nullptr;
  int (*getBmp_)(char*, char*) = nullptr;
  struct FontFile;
  std::unique_ptr<FontFile> fontFile_;
  hb_buffer_t* shaping_ = nullptr;  // one buffer for every text, as the texts are drawn one by one
  std::vector<cairo_glyph_t> glyphs_;
  std::map<std::pair<int, bool>, std::unique_ptr<Font>> fonts_;
  std::map<int, std::unique_ptr<Template>> templates_;
  std::vector<uint8_t> bitmap_;
  std::vector<uint8_t> photoJpeg_;
  std::vector<uint8_t> frontImage_;
  std::vector<uint8_t> backImage_;
  std::vector<uint8_t> frontJpeg_;
  std::vector<uint8_t> backJpeg_;
  size_t photoJpegLength_ = 0;
  size_t frontJpegLength_ = 0;
  size_t backJpegLength_ = 0;
  std::vector<uint8_t> textExport_;
};

}  // namespace idmod::bench
