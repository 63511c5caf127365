#include "FaceSteps.h"

#include "core/faces/CardFaces.h"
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

}  // namespace idmod::bench
