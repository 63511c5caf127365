/*
 * Draws both faces from one shared item array: the setters here store values already split or
 * formatted, and each draw hands the whole array to DrawFace with its side's layout, so items must
 * be set before drawing.
 */
#include "faces/ResidentFaceRenderer.h"

#include "faces/FaceCanvas.h"
#include "faces/FaceItemDerivation.h"
#include "faces/FaceLayout.h"

namespace idmod {

void ResidentFaceRenderer::SetBirth(const std::u16string& birth) {
  BirthParts parts = SplitBirth(birth);
  items_[ResidentItem::kBirthYear] = std::move(parts.year);
  items_[ResidentItem::kBirthMonth] = std::move(parts.month);
  items_[ResidentItem::kBirthDay] = std::move(parts.day);
}

void ResidentFaceRenderer::SetValidity(const std::u16string& joinedValidity) {
  items_[ResidentItem::kValidity] = CardValidityText(joinedValidity);
}

HBITMAP ResidentFaceRenderer::DrawFront() {
  return DrawFace(resourceModule(), ResidentFrontLayout(), items_.data(), items_.size(), photo());
}

// Passes a null photo, since only the front carries one.
HBITMAP ResidentFaceRenderer::DrawBack() {
  return DrawFace(resourceModule(), ResidentBackLayout(), items_.data(), items_.size(), nullptr);
}

}  // namespace idmod
