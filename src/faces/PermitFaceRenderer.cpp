/*
 * Keeps the permit's items in printable form and draws both faces from them. Birth, validity and
 * issue count are converted as they are set, while SetItems copies its texts unconverted. The
 * permit kind follows the pass number and picks the back's layout, so the pass number has to be
 * set before DrawBack.
 */
#include "faces/PermitFaceRenderer.h"

#include "faces/FaceCanvas.h"
#include "faces/FaceItemDerivation.h"
#include "faces/FaceLayout.h"

namespace idmod {

void PermitFaceRenderer::SetBirth(const std::u16string& birth) {
  BirthParts parts = SplitBirth(birth);
  items_[PermitItem::kBirthYear] = std::move(parts.year);
  items_[PermitItem::kBirthMonth] = std::move(parts.month);
  items_[PermitItem::kBirthDay] = std::move(parts.day);
}

void PermitFaceRenderer::SetValidity(const std::u16string& joinedValidity) {
  items_[PermitItem::kValidity] = CardValidityText(joinedValidity);
}

void PermitFaceRenderer::SetPassNumber(const std::u16string& passNumber) {
  items_[PermitItem::kPassNumber] = passNumber;
  // The namespace is spelled out because the member PermitKind hides the free function here.
  permitKind_ = idmod::PermitKind(passNumber);
}

void PermitFaceRenderer::SetIssueCount(int issueCount) {
  items_[PermitItem::kIssueCount] = IssueCountText(issueCount);
}

void PermitFaceRenderer::SetItems(const PermitItems& items) {
  items_ = items;
  // Without this the back would keep the layout of the previous pass number.
  permitKind_ = idmod::PermitKind(items_[PermitItem::kPassNumber]);
}

HBITMAP PermitFaceRenderer::DrawFront() {
  return DrawFace(resourceModule(), PermitFrontLayout(), items_.data(), items_.size(), photo());
}

HBITMAP PermitFaceRenderer::DrawBack() {
  return DrawFace(resourceModule(), PermitBackLayout(permitKind_), items_.data(), items_.size(),
                  nullptr);
}

}  // namespace idmod
