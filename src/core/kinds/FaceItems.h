// The text items that each card kind's face drawer holds, indexed by item, so that the face
// layouts can name the item that each drawn text comes from.
#pragma once

#include <array>
#include <string>

namespace idmod {

struct ResidentItem {
  enum Id : int {
    kName,
    kSex,
    kNation,
    kBirthYear,
    kBirthMonth,
    kBirthDay,
    kAddress,
    kNumber,
    kAuthority,
    kValidity,
    kCount
  };
};

// The permit's photo side is the resident card's, so the shared items keep the same positions.
struct PermitItem {
  enum Id : int {
    kName,
    kSex,
    kNation,
    kBirthYear,
    kBirthMonth,
    kBirthDay,
    kAddress,
    kNumber,
    kAuthority,
    kValidity,
    kPassNumber,
    kIssueCount,
    kCount
  };
};

struct ForeignOldItem {
  enum Id : int {
    kEnglishName,
    kChineseName,
    kSex,
    kNationality,
    kBirth,
    kCardNumber,
    kAuthority,
    kValidity,
    kNationalityCode,
    kFixedText,
    kCount
  };
};

struct ForeignNewItem {
  enum Id : int {
    kEnglishName,
    kChineseName,
    kSex,
    kNationality,
    kBirth,
    kCardNumber,
    kValidity,
    kNationalityCode,
    kCount
  };
};

using ResidentItems = std::array<std::u16string, ResidentItem::kCount>;
using PermitItems = std::array<std::u16string, PermitItem::kCount>;
using ForeignOldItems = std::array<std::u16string, ForeignOldItem::kCount>;
using ForeignNewItems = std::array<std::u16string, ForeignNewItem::kCount>;

}  // namespace idmod
