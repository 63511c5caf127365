#include "FaceSteps.h"

#include "core/faces/FaceDrawing.h"
#include "core/kinds/CardKind.h"
#include "core/kinds/CardRecord.h"
#include "core/kinds/TextRecordDecoding.h"

namespace idmod::bench {
namespace {

class RecordingSurface final : public FaceSurface {
 public:
  RecordingSurface(const MeasurePoints& measure, FaceSteps& steps)
      : measure_(measure), steps_(steps) {}
  void BeginTextGroup(const TextGroup& group) override {
    group_ = &group;
    steps_.groups.push_back({group.fontHeight, group.spaced, {}});
  }
  int MeasureTextPoints(const std::u16string& text) override {
    return group_ != nullptr ? measure_(*group_, text) : 0;
  }
  void DrawText(const PlacedText& text) override {
    steps_.groups.back().texts.push_back({text.text, std::string(), text.x, text.y});
  }
  void EndTextGroup(const TextGroup&) override { group_ = nullptr; }
  void OverlayPhoto(const PhotoPlacement& placement) override { steps_.photo = placement; }

 private:
  const MeasurePoints& measure_;
  FaceSteps& steps_;
  const TextGroup* group_ = nullptr;
};

void Plan(const FaceLayout& layout, const CardFaces& faces, const MeasurePoints& measure,
          FaceSteps& steps) {
  steps.templateId = layout.templateId;
  steps.frame = layout.frame;
  RecordingSurface surface(measure, steps);
  DrawFaceSteps(layout, faces.items.data(), faces.items.size(), true, surface);
}

// Near-white photo pixels that let the template show through, by the placement's rule.
bool Keyed(PhotoMapping mapping, const uint8_t* bgr) {
  switch (mapping) {
    case PhotoMapping::kByteMapping:
      return bgr[0] > 250 || bgr[1] > 250 || bgr[2] > 250;
    case PhotoMapping::kPixelMapping:
      return bgr[0] >= 240 && bgr[1] >= 240 && bgr[2] >= 240;
    case PhotoMapping::kNone:
      break;
  }
  return bgr[0] == kKeyColourBlue && bgr[1] == kKeyColourGreen && bgr[2] == kKeyColourRed;
}

}  // namespace

bool PlanCardFaces(const uint8_t* textRecord, const MeasurePoints& measure, CardFaceSteps& faces) {
  CardKind kind = CardKind::kResident;
  if (!DetectCardKind(textRecord, &kind)) return false;
  CardRecord record;
  DecodeTextRecord(record, textRecord, kind);
  const CardFaces card = CardFacesFromRecord(record, kind);
  if (card.front == nullptr || card.back == nullptr) return false;
  Plan(*card.front, card, measure, faces.front);
  Plan(*card.back, card, measure, faces.back);
  return true;
}

void LayPhoto(const uint8_t* photoFile, const PhotoPlacement& placement, uint8_t* faceTopRow,
              int faceWidth, int faceHeight, ptrdiff_t stride, int bytesPerPixel) {
  constexpr int kWidth = 102;
  constexpr int kHeight = 126;
  constexpr size_t kRowBytes = (kWidth * 3 + 3) / 4 * 4;
  constexpr size_t kHeaders = 54;
  const bool scaled = placement.size == PhotoSize::kScaled115;
  const int drawnWidth = scaled ? kWidth * 115 / 100 : kWidth;
  const int drawnHeight = scaled ? kHeight * 115 / 100 : kHeight;
  for (int dy = 0; dy < drawnHeight; ++dy) {
    const int y = placement.y + dy;
    if (y < 0 || y >= faceHeight) continue;
    const int sourceY = ((2 * dy + 1) * kHeight - 1) / (2 * drawnHeight);
    const uint8_t* source = photoFile + kHeaders + (kHeight - 1 - sourceY) * kRowBytes;
    uint8_t* target = faceTopRow + static_cast<ptrdiff_t>(y) * stride;
    for (int dx = 0; dx < drawnWidth; ++dx) {
      const int x = placement.x + dx;
      if (x < 0 || x >= faceWidth) continue;
      const uint8_t* pixel = source + 3 * (((2 * dx + 1) * kWidth - 1) / (2 * drawnWidth));
      if (Keyed(placement.mapping, pixel)) continue;
      uint8_t* at = target + static_cast<ptrdiff_t>(x) * bytesPerPixel;
      at[0] = pixel[0];
      at[1] = pixel[1];
      at[2] = pixel[2];
    }
  }
}

}  // namespace idmod::bench
