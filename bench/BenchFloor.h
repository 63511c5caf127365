// The least a read can cost on a platform: the platform's own calls doing the same job as the
// read, with no Idmod code between them (bench/ReadFloor for Windows, bench/linux/LinuxReadFloor
// for Linux; docs/performance.md says what each does). Where each text goes is worked out before
// the timing starts.
#pragma once

#include <cstdint>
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

class BenchFloor {
 public:
  virtual ~BenchFloor() = default;

  // Empty when the floor can run; otherwise what is missing.
  virtual const std::string& Problem() const = 0;

  // Plans the faces of the card whose text record is `textRecord` (untimed); false when the
  // record is of no kind.
  virtual bool Plan(const uint8_t* textRecord, FloorCard& card) = 0;

  // The work of a mode-1 read; false when a platform call failed.
  virtual bool FullRead(const FloorCard& card) = 0;
  // The work of a mode-3 read: the photo decoded and kept, and its JPEG.
  virtual bool PhotoRead(const FloorCard& card) = 0;

  // The bitmap file bytes and the JPEGs of the last faces and photo.
  virtual std::vector<uint8_t> FrontBitmap() const = 0;
  virtual std::vector<uint8_t> BackBitmap() const = 0;
  virtual std::vector<uint8_t> FrontJpeg() const = 0;
  virtual std::vector<uint8_t> BackJpeg() const = 0;
  virtual std::vector<uint8_t> PhotoJpeg() const = 0;
};

}  // namespace idmod::bench
