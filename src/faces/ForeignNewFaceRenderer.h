// The new-generation foreign permanent-resident card's faces: the photo side with the display
// texts the pipeline builds, and the emblem side, which is the template itself.
#pragma once

#include "faces/FaceItems.h"
#include "faces/FaceRenderer.h"

namespace idmod {

class ForeignNewFaceRenderer : public FaceRenderer {
 public:
  using FaceRenderer::FaceRenderer;

  // The full English name; the face prints it in lines of 25 characters.
  void SetEnglishName(const std::u16string& name) { items_[ForeignNewItem::kEnglishName] = name; }
  void SetChineseName(const std::u16string& name) { items_[ForeignNewItem::kChineseName] = name; }
  void SetSex(const std::u16string& sex) { items_[ForeignNewItem::kSex] = sex; }
  void SetNationality(const std::u16string& nationality) {
    items_[ForeignNewItem::kNationality] = nationality;
  }
  void SetBirth(const std::u16string& birth) { items_[ForeignNewItem::kBirth] = birth; }
  void SetCardNumber(const std::u16string& number) { items_[ForeignNewItem::kCardNumber] = number; }
  void SetValidity(const std::u16string& validity) { items_[ForeignNewItem::kValidity] = validity; }
  void SetNationalityCode(const std::u16string& code) {
    items_[ForeignNewItem::kNationalityCode] = code;
  }
  void SetItems(const ForeignNewItems& items) { items_ = items; }
  const ForeignNewItems& Items() const { return items_; }

  HBITMAP DrawFront() override;
  HBITMAP DrawBack() override;

 protected:
  const wchar_t* FrontFileName() const override { return L"\\NewForeignerFront.bmp"; }
  const wchar_t* BackFileName() const override { return L"\\NewForeignerback.bmp"; }

 private:
  ForeignNewItems items_;
};

}  // namespace idmod
