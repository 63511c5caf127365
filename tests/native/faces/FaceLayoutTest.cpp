#include <gtest/gtest.h>

#include <string>

#include "core/kinds/FaceLayout.h"

namespace idmod {
namespace {

// Pairs a layout with the item count of its own kind, as a layout does not itself say which item
// enumeration its numbers belong to.
struct NamedLayout {
  const char* name;
  const FaceLayout& layout;
  int itemCount;
};

const NamedLayout kLayouts[] = {
    {"resident front", ResidentFrontLayout(), ResidentItem::kCount},
    {"resident back", ResidentBackLayout(), ResidentItem::kCount},
    {"permit front", PermitFrontLayout(), PermitItem::kCount},
    {"permit back Hong Kong", PermitBackLayout(1), PermitItem::kCount},
    {"permit back Taiwan", PermitBackLayout(0), PermitItem::kCount},
    {"old foreign front", ForeignOldFrontLayout(), ForeignOldItem::kCount},
    {"old foreign back", ForeignOldBackLayout(), ForeignOldItem::kCount},
    {"new foreign front", ForeignNewFrontLayout(), ForeignNewItem::kCount},
    {"new foreign back", ForeignNewBackLayout(), ForeignNewItem::kCount},
};

TEST(FaceLayout, EveryItemIsOfItsKindAndStartsOnTheTemplate) {
  for (const NamedLayout& named : kLayouts) {
    for (const TextGroup& group : named.layout.groups) {
      EXPECT_TRUE(group.fontHeight == 12 || group.fontHeight == 13 || group.fontHeight == 16 ||
                  group.fontHeight == 17)
          << named.name;
      for (const PlacedItem& item : group.items) {
        EXPECT_GE(item.item, 0) << named.name;
        EXPECT_LT(item.item, named.itemCount) << named.name;
        // Only the start of a text is held to the width; its length depends on the card.
        // Vertically the full font height has to fit above the bottom edge.
        EXPECT_LT(item.x, named.layout.width) << named.name;
        EXPECT_LT(item.y + group.fontHeight, named.layout.height) << named.name;
      }
    }
    if (named.layout.photo) {
      // Uses the card photo's 102 x 126 pixels. The scaled size is 117 x 144, so the check covers
      // the area really drawn, which may touch the edge.
      const PhotoExtent photo = PhotoDestinationSize(named.layout.photo->size, 102, 126);
      EXPECT_LE(named.layout.photo->x + photo.width, named.layout.width) << named.name;
      EXPECT_LE(named.layout.photo->y + photo.height, named.layout.height) << named.name;
    }
  }
}

// Kinds 1 and 2 share a back template, which is why the list above has no entry for 2.
TEST(FaceLayout, PermitBackIsTaiwanOnlyForKindZero) {
  EXPECT_EQ(PermitBackLayout(0).templateId, kPermitBackTaiwanTemplate);
  EXPECT_EQ(PermitBackLayout(1).templateId, kPermitBackHongKongMacaoTemplate);
  EXPECT_EQ(PermitBackLayout(2).templateId, kPermitBackHongKongMacaoTemplate);
  EXPECT_EQ(PermitBackLayout(0).groups.size(), PermitBackLayout(1).groups.size());
}

// Searches the groups in order and stops at the first match; a layout without groups gives false.
bool Draws(const FaceLayout& layout, int item) {
  for (const TextGroup& group : layout.groups) {
    for (const PlacedItem& placed : group.items) {
      if (placed.item == item) return true;
    }
  }
  return false;
}

TEST(FaceLayout, NationIsOnTheResidentCardOnly) {
  EXPECT_TRUE(Draws(ResidentFrontLayout(), ResidentItem::kNation));
  EXPECT_FALSE(Draws(PermitFrontLayout(), PermitItem::kNation));
}

// These items are filled from the record but have no place on a face, so adding one to a layout by
// mistake fails here.
TEST(FaceLayout, NoFaceDrawsTheHeldOnlyItems) {
  for (const FaceLayout* layout : {&ForeignOldFrontLayout(), &ForeignOldBackLayout()}) {
    EXPECT_FALSE(Draws(*layout, ForeignOldItem::kNationalityCode));
    EXPECT_FALSE(Draws(*layout, ForeignOldItem::kFixedText));
  }
  EXPECT_FALSE(Draws(ForeignNewFrontLayout(), ForeignNewItem::kNationalityCode));
}

// 102 * 1.15 = 117.3 becomes 117 and 126 * 1.15 = 144.9 becomes 144. The height of 100 must give
// exactly 115: in double arithmetic the product falls just below that and would be cut to 114.
TEST(PhotoDestinationSize, PermitPhotoIsScaledByOnePointOneFiveTruncated) {
  const struct {
    PhotoSize size;
    int width, height, expectedWidth, expectedHeight;
  } cases[] = {
      {PhotoSize::kOwnSize, 102, 126, 102, 126}, {PhotoSize::kScaled115, 102, 126, 117, 144},
      {PhotoSize::kScaled115, 20, 100, 23, 115}, {PhotoSize::kScaled115, 1, 6, 1, 6},
      {PhotoSize::kScaled115, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const PhotoExtent extent = PhotoDestinationSize(c.size, c.width, c.height);
    EXPECT_EQ(extent.width, c.expectedWidth) << c.width;
    EXPECT_EQ(extent.height, c.expectedHeight) << c.height;
  }
}

}  // namespace
}  // namespace idmod
