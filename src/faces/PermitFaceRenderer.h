// The residence permit's faces: the photo side as on the resident card with a larger photo, and
// the emblem side of Hong Kong and Macao residents or of Taiwan residents, chosen by pass number.
#pragma once

#include "faces/FaceItems.h"
#include "faces/FaceRenderer.h"

namespace idmod {

class PermitFaceRenderer : public FaceRenderer {
 public:
  using FaceRenderer::FaceRenderer;

  void SetName(const std::u16string& name) { items_[PermitItem::kName] = name; }
  void SetSex(const std::u16string& sex) { items_[PermitItem::kSex] = sex; }
  // Held with the other items; the permit prints no nation.
  void SetNation(const std::u16string& nation) { items_[PermitItem::kNation] = nation; }
  void SetBirth(const std::u16string& birth);
  void SetAddress(const std::u16string& address) { items_[PermitItem::kAddress] = address; }
  void SetNumber(const std::u16string& number) { items_[PermitItem::kNumber] = number; }
  void SetAuthority(const std::u16string& authority) { items_[PermitItem::kAuthority] = authority; }
  void SetValidity(const std::u16string& joinedValidity);
  // Also sets `PermitKind` from the pass number's first character.
  void SetPassNumber(const std::u16string& passNumber);
  void SetIssueCount(int issueCount);
  void SetItems(const PermitItems& items);
  const PermitItems& Items() const { return items_; }
  int PermitKind() const { return permitKind_; }

  HBITMAP DrawFront() override;
  HBITMAP DrawBack() override;

 protected:
  const wchar_t* FrontFileName() const override { return L"\\front.bmp"; }
  const wchar_t* BackFileName() const override { return L"\\back.bmp"; }

 private:
  PermitItems items_;
  int permitKind_ = 0;
};

}  // namespace idmod
