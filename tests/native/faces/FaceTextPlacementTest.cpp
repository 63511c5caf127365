#include <gtest/gtest.h>

#include <vector>

#include "Utf8.h"
#include "core/faces/FaceDrawing.h"
#include "core/kinds/FaceLayout.h"

namespace idmod {
namespace {

// Gives points, not pixels: 11 characters are 143 pixels or 107 points, 12 are 117. The address
// below breaks between those two, after its 11th character.
int FixedThirteenPixels(const std::u16string& text) {
  return static_cast<int>(text.size()) * 13 * 72 / 96;
}

struct Expected {
  std::u16string text;
  int x, y;
};

void ExpectPlaced(const std::vector<PlacedText>& placed, const std::vector<Expected>& expected) {
  // Guards the indexing below. It leaves only this helper, so the calling test carries on.
  ASSERT_EQ(placed.size(), expected.size());
  for (size_t i = 0; i < placed.size(); ++i) {
    EXPECT_EQ(Utf8(placed[i].text), Utf8(expected[i].text)) << "text " << i;
    EXPECT_EQ(placed[i].x, expected[i].x) << "text " << i;
    EXPECT_EQ(placed[i].y, expected[i].y) << "text " << i;
  }
}

TEST(PlaceGroupTexts, ResidentParticularsWithAWrappedAddressAndEmptyItemsLeftOut) {
  ResidentItems items;
  items[ResidentItem::kSex] = u"女";
  items[ResidentItem::kBirthYear] = u"1980";
  items[ResidentItem::kBirthMonth] = u"1";
  items[ResidentItem::kBirthDay] = u"5";
  items[ResidentItem::kAddress] = u"浙江省杭州市西湖区文三路一百二十号";
  // The index relies on layout order: name and number have groups of their own before this one.
  const TextGroup& particulars = ResidentFrontLayout().groups[2];
  ExpectPlaced(PlaceGroupTexts(particulars, items, FixedThirteenPixels),
               {{u"女", 75, 68},
                {u"1980", 75, 98},
                {u"1", 140, 98},
                {u"5", 175, 98},
                {u"浙江省杭州市西湖区文三", 75, 128},
                {u"路一百二十号", 75, 148}});
}

// The address is dropped whole, not cut short, and the rest of the group is still placed.
TEST(PlaceGroupTexts, AnAddressOfSixtyFourCharactersIsNotDrawn) {
  ResidentItems items;
  items[ResidentItem::kSex] = u"男";
  items[ResidentItem::kAddress] = std::u16string(64, u'路');
  ExpectPlaced(PlaceGroupTexts(ResidentFrontLayout().groups[2], items, FixedThirteenPixels),
               {{u"男", 75, 68}});
}

// The name breaks after 25 letters whatever their width, and Z continues 16 pixels lower.
TEST(PlaceGroupTexts, NewForeignEnglishNameContinuesOnTheSecondLine) {
  ForeignNewItems items;
  items[ForeignNewItem::kEnglishName] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  items[ForeignNewItem::kChineseName] = u"苏菲";
  ExpectPlaced(PlaceGroupTexts(ForeignNewFrontLayout().groups[0], items, FixedThirteenPixels),
               {{u"ABCDEFGHIJKLMNOPQRSTUVWXY", 36, 40}, {u"Z", 36, 56}, {u"苏菲", 36, 76}});
}

// Issue count and validity share y 195 and differ only in x.
TEST(PlaceGroupTexts, PermitBackPrintsIssueCountBesideTheValidity) {
  PermitItems items;
  items[PermitItem::kAuthority] = u"深圳市公安局";
  items[PermitItem::kValidity] = u"2020.01.01-2025.01.01";
  items[PermitItem::kIssueCount] = u"01";
  items[PermitItem::kPassNumber] = u"H01234567";
  ExpectPlaced(PlaceGroupTexts(PermitBackLayout(1).groups[0], items, FixedThirteenPixels),
               {{u"深圳市公安局", 170, 178},
                {u"2020.01.01-2025.01.01", 170, 195},
                {u"01", 300, 195},
                {u"H01234567", 170, 211}});
}

}  // namespace
}  // namespace idmod
