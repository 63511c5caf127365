// Card records of fictional holders, one per card kind, as the decoders would leave them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/faces/FaceDrawing.h"
#include "core/kinds/CardKind.h"
#include "core/kinds/CardRecord.h"

namespace idmod {
namespace test {

std::unique_ptr<CardRecord> SampleResidentCard();
std::unique_ptr<CardRecord> SamplePermitCard();
std::unique_ptr<CardRecord> SampleForeignOldCard();
std::unique_ptr<CardRecord> SampleForeignNewCard();

using SampleCard = std::unique_ptr<CardRecord> (*)();
using CardChange = std::function<void(CardRecord&)>;

// One card's faces drawn by the core on the GDI canvas of the test executable's templates, as a
// mode-1 read draws them: the kind's faces from the record, and the photo from the bytes of its
// bitmap file (none when they are no photo).
class FaceDrawer {
 public:
  FaceDrawer(CardFaces faces, std::vector<uint8_t> photoFile)
      : faces_(std::move(faces)), photo_(std::move(photoFile)) {}
  bool HasPhoto() const;
  // The bytes of the drawn face's bitmap file; empty when it could not be drawn.
  std::vector<uint8_t> DrawFront() const { return Draw(true, 0).bitmap; }
  std::vector<uint8_t> DrawBack() const { return Draw(false, 0).bitmap; }
  // The face's bitmap file and, with `jpegQuality`, its JPEG by GDI+.
  FaceImage Draw(bool front, int jpegQuality) const;

 private:
  CardFaces faces_;
  std::vector<uint8_t> photo_;
};

// A face drawer for a sample card after `change`.
class DrawerFactory {
 public:
  DrawerFactory(CardKind kind, SampleCard sample, CardChange change = {})
      : kind_(kind), sample_(sample), change_(std::move(change)) {}
  std::unique_ptr<FaceDrawer> operator()(const std::vector<uint8_t>& photoFile = {}) const;
  // The card record itself, as a read leaves it before the faces are drawn.
  std::unique_ptr<CardRecord> Record() const;
  CardKind kind() const { return kind_; }

 private:
  CardKind kind_;
  SampleCard sample_;
  CardChange change_;
};

inline DrawerFactory Filled(CardKind kind, SampleCard sample, CardChange change = {}) {
  return DrawerFactory(kind, sample, std::move(change));
}

}  // namespace test
}  // namespace idmod
