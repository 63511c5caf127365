#include "core/kinds/FaceLayout.h"

#include "core/kinds/CardKindTable.h"
#include "core/kinds/FaceItems.h"

namespace idmod {

namespace {

constexpr TextPart kWhole = TextPart::kWhole;

// The faces' templates are the card-kind table's.
const CardKindRules& Rules(CardKind kind) { return *RulesOf(kind); }

}  // namespace

const FaceLayout& ResidentFrontLayout() {
  using I = ResidentItem;
  static const FaceLayout layout{
      Rules(CardKind::kResident).frontTemplate,
      398,
      251,
      FaceFrame::kDrawn,
      {
          {17, true, {{I::kName, kWhole, 75, 36}}},
          {17, true, {{I::kNumber, kWhole, 140, 203}}},
          {13,
           false,
           {{I::kSex, kWhole, 75, 68},
            {I::kNation, kWhole, 160, 68},
            {I::kBirthYear, kWhole, 75, 98},
            {I::kBirthMonth, kWhole, 140, 98},
            {I::kBirthDay, kWhole, 175, 98},
            {I::kAddress, TextPart::kWrapLine0, 75, 128},
            {I::kAddress, TextPart::kWrapLine1, 75, 148},
            {I::kAddress, TextPart::kWrapLine2, 75, 168}}},
      },
      PhotoPlacement{255, 36, PhotoSize::kOwnSize, PhotoMapping::kNone},
  };
  return layout;
}

const FaceLayout& ResidentBackLayout() {
  using I = ResidentItem;
  static const FaceLayout layout{
      Rules(CardKind::kResident).backTemplate,
      398,
      251,
      FaceFrame::kDrawn,
      {{13, false, {{I::kAuthority, kWhole, 170, 180}, {I::kValidity, kWhole, 170, 213}}}},
      std::nullopt,
  };
  return layout;
}

const FaceLayout& PermitFrontLayout() {
  using I = PermitItem;
  static const FaceLayout layout{
      Rules(CardKind::kPermit).frontTemplate,
      403,
      255,
      FaceFrame::kDrawn,
      {
          {17, true, {{I::kName, kWhole, 75, 36}}},
          {17, true, {{I::kNumber, kWhole, 140, 203}}},
          {13,
           false,
           {{I::kSex, kWhole, 75, 68},
            {I::kBirthYear, kWhole, 75, 98},
            {I::kBirthMonth, kWhole, 140, 98},
            {I::kBirthDay, kWhole, 175, 98},
            {I::kAddress, TextPart::kWrapLine0, 75, 128},
            {I::kAddress, TextPart::kWrapLine1, 75, 148},
            {I::kAddress, TextPart::kWrapLine2, 75, 168}}},
      },
      PhotoPlacement{255, 36, PhotoSize::kScaled115, PhotoMapping::kByteMapping},
  };
  return layout;
}

// Both permit backs print the same items at the same points.
static std::vector<TextGroup> PermitBackGroups() {
  using I = PermitItem;
  return {{13,
           false,
           {{I::kAuthority, kWhole, 170, 178},
            {I::kValidity, kWhole, 170, 195},
            {I::kIssueCount, kWhole, 300, 195},
            {I::kPassNumber, kWhole, 170, 211}}}};
}

const FaceLayout& PermitBackLayout(int permitKind) {
  static const FaceLayout hongKongMacao{
      Rules(CardKind::kPermit).hongKongMacaoBackTemplate,
      408,
      257,
      FaceFrame::kDrawn,
      PermitBackGroups(),
      std::nullopt,
  };
  static const FaceLayout taiwan{
      Rules(CardKind::kPermit).backTemplate,
      404,
      259,
      FaceFrame::kDrawn,
      PermitBackGroups(),
      std::nullopt,
  };
  return permitKind == 0 ? taiwan : hongKongMacao;
}

const FaceLayout& ForeignOldFrontLayout() {
  using I = ForeignOldItem;
  static const FaceLayout layout{
      Rules(CardKind::kForeignOld).frontTemplate,
      398,
      251,
      FaceFrame::kDrawn,
      {
          {16, true, {{I::kEnglishName, kWhole, 36, 36}, {I::kChineseName, kWhole, 36, 56}}},
          {17, true, {{I::kCardNumber, kWhole, 36, 216}}},
          {12,
           false,
           {{I::kSex, kWhole, 36, 88},
            {I::kBirth, kWhole, 104, 88},
            {I::kNationality, kWhole, 36, 120},
            {I::kValidity, kWhole, 36, 154},
            {I::kAuthority, kWhole, 36, 186}}},
      },
      PhotoPlacement{268, 56, PhotoSize::kOwnSize, PhotoMapping::kByteMapping},
  };
  return layout;
}

const FaceLayout& ForeignOldBackLayout() {
  static const FaceLayout layout{
      Rules(CardKind::kForeignOld).backTemplate, 394, 251, FaceFrame::kSelfCopy, {}, std::nullopt,
  };
  return layout;
}

const FaceLayout& ForeignNewFrontLayout() {
  using I = ForeignNewItem;
  static const FaceLayout layout{
      Rules(CardKind::kForeignNew).frontTemplate,
      398,
      251,
      FaceFrame::kDrawn,
      {
          {12,
           true,
           {{I::kEnglishName, TextPart::kNameLine0, 36, 40},
            {I::kEnglishName, TextPart::kNameLine1, 36, 56},
            {I::kChineseName, kWhole, 36, 76}}},
          {16, true, {{I::kCardNumber, kWhole, 116, 206}}},
          {12,
           false,
           {{I::kSex, kWhole, 36, 110},
            {I::kBirth, kWhole, 124, 110},
            {I::kNationality, kWhole, 36, 148},
            {I::kValidity, kWhole, 36, 186}}},
      },
      PhotoPlacement{268, 56, PhotoSize::kOwnSize, PhotoMapping::kPixelMapping},
  };
  return layout;
}

const FaceLayout& ForeignNewBackLayout() {
  static const FaceLayout layout{
      Rules(CardKind::kForeignNew).backTemplate, 398, 251, FaceFrame::kAsLoaded, {}, std::nullopt,
  };
  return layout;
}

PhotoExtent PhotoDestinationSize(PhotoSize size, int photoWidth, int photoHeight) {
  if (size == PhotoSize::kOwnSize) return {photoWidth, photoHeight};
  // 1.15 in whole hundredths, so that truncation is exact: 102 x 126 becomes 117 x 144.
  return {static_cast<int>(static_cast<long long>(photoWidth) * 115 / 100),
          static_cast<int>(static_cast<long long>(photoHeight) * 115 / 100)};
}

}  // namespace idmod
