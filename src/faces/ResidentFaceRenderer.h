// The resident identity card's faces: the photo side with the holder's particulars and photo,
// the emblem side with the issuing authority and the period of validity.
#pragma once

#include "faces/FaceItems.h"
#include "faces/FaceRenderer.h"

namespace idmod {

class ResidentFaceRenderer : public FaceRenderer {
 public:
  using FaceRenderer::FaceRenderer;

  void SetName(const std::u16string& name) { items_[ResidentItem::kName] = name; }
  void SetSex(const std::u16string& sex) { items_[ResidentItem::kSex] = sex; }
  void SetNation(const std::u16string& nation) { items_[ResidentItem::kNation] = nation; }
  // The 8-digit birth date, split into year, month and day.
  void SetBirth(const std::u16string& birth);
  void SetAddress(const std::u16string& address) { items_[ResidentItem::kAddress] = address; }
  void SetNumber(const std::u16string& number) { items_[ResidentItem::kNumber] = number; }
  void SetAuthority(const std::u16string& authority) {
    items_[ResidentItem::kAuthority] = authority;
  }
  // "start-end" as the card holds the dates.
  void SetValidity(const std::u16string& joinedValidity);
  void SetItems(const ResidentItems& items) { items_ = items; }
  const ResidentItems& Items() const { return items_; }

  HBITMAP DrawFront() override;
  HBITMAP DrawBack() override;

 protected:
  const wchar_t* FrontFileName() const override { return L"\\front.bmp"; }
  const wchar_t* BackFileName() const override { return L"\\back.bmp"; }

 private:
  ResidentItems items_;
};

}  // namespace idmod
