// The old-generation foreign permanent-resident card's faces: the photo side with the texts as
// the card holds them, and the emblem side, which carries no personal data.
#pragma once

#include "faces/FaceItems.h"
#include "faces/FaceRenderer.h"

namespace idmod {

class ForeignOldFaceRenderer : public FaceRenderer {
 public:
  using FaceRenderer::FaceRenderer;

  void SetEnglishName(const std::u16string& name) { items_[ForeignOldItem::kEnglishName] = name; }
  void SetChineseName(const std::u16string& name) { items_[ForeignOldItem::kChineseName] = name; }
  void SetSex(const std::u16string& sex) { items_[ForeignOldItem::kSex] = sex; }
  void SetNationality(const std::u16string& nationality) {
    items_[ForeignOldItem::kNationality] = nationality;
  }
  void SetBirth(const std::u16string& birth) { items_[ForeignOldItem::kBirth] = birth; }
  void SetCardNumber(const std::u16string& number) { items_[ForeignOldItem::kCardNumber] = number; }
  void SetAuthority(const std::u16string& authority) {
    items_[ForeignOldItem::kAuthority] = authority;
  }
  // "start-end", printed as it is.
  void SetValidity(const std::u16string& joinedValidity) {
    items_[ForeignOldItem::kValidity] = joinedValidity;
  }
  void SetNationalityCode(const std::u16string& code) {
    items_[ForeignOldItem::kNationalityCode] = code;
  }
  void SetFixedText(const std::u16string& text) { items_[ForeignOldItem::kFixedText] = text; }
  void SetItems(const ForeignOldItems& items) { items_ = items; }
  const ForeignOldItems& Items() const { return items_; }

  HBITMAP DrawFront() override;
  HBITMAP DrawBack() override;

 protected:
  const wchar_t* FrontFileName() const override { return L"\\ForeignerFront.bmp"; }
  const wchar_t* BackFileName() const override { return L"\\Foreignerback.bmp"; }

 private:
  ForeignOldItems items_;
};

}  // namespace idmod
