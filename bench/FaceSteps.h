// What each face of a card draws and where, worked out once before a floor is timed: the card's
// text record decoded by its kind, the kind's layouts, and every text placed (the address wrapped
// with the platform's own measurement). A floor then draws these with the platform's calls alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/kinds/FaceLayout.h"

namespace idmod::bench {

struct StepText {
  std::u16string text;
  std::string utf8;  // filled by a floor whose text calls take UTF-8
  int x = 0;
  int y = 0;
};

struct StepGroup {
  int fontHeight = 0;
  bool spaced = false;
  std::vector<StepText> texts;
};

struct FaceSteps {
  int templateId = 0;
  FaceFrame frame = FaceFrame::kDrawn;
  std::vector<StepGroup> groups;
  std::optional<PhotoPlacement> photo;  // the front of a kind with a photo
};

struct CardFaceSteps {
  FaceSteps front;
  FaceSteps back;
};

// Width in points of `text` in the font of `group`, as the platform draws it.
using MeasurePoints = std::function<int(const TextGroup& group, const std::u16string& text)>;

// The faces of the card whose 256-byte text record is `textRecord`; false for a record of no kind.
bool PlanCardFaces(const uint8_t* textRecord, const MeasurePoints& measure, CardFaceSteps& faces);

// Lays the decoded photo (a 102 x 126 bitmap file of 3-byte pixels) at `placement` onto face rows
// (from the top row, `stride` bytes apart, `bytesPerPixel` bytes a pixel, blue first), by the
// pixel nearest each face pixel's centre, its near-white pixels left out by the placement's rule.
// The one pass over the pixels that keying and laying on need.
void LayPhoto(const uint8_t* photoFile, const PhotoPlacement& placement, uint8_t* faceTopRow,
              int faceWidth, int faceHeight, ptrdiff_t stride, int bytesPerPixel);

}  // namespace idmod::bench
