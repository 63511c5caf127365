#include <gtest/gtest.h>

#include <vector>

#include "PortraitDrawer.h"

namespace idmod::cardfixture {
namespace {

TEST(PortraitDrawer, SameSeedSamePictureAndEveryHolderDifferent) {
  std::vector<RgbImage> portraits;
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    portraits.push_back(DrawPortrait(seed, PortraitBackground::kTinted));
    ASSERT_EQ(portraits.back().width, 102);
    ASSERT_EQ(portraits.back().height, 126);
    EXPECT_EQ(DrawPortrait(seed, PortraitBackground::kTinted).pixels, portraits.back().pixels);
  }
  for (size_t a = 0; a < portraits.size(); ++a) {
    for (size_t b = a + 1; b < portraits.size(); ++b) {
      EXPECT_NE(portraits[a].pixels, portraits[b].pixels) << a + 1 << " and " << b + 1;
    }
  }
}

// The face drawers turn near-white (a byte above 250) into the transparent key colour: a white
// background must be exactly white, a tinted one must stay visible.
TEST(PortraitDrawer, BackgroundIsPureWhiteOrClearlyTinted) {
  const int corners[][2] = {{0, 0}, {101, 0}, {0, 60}, {101, 60}};
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    const RgbImage white = DrawPortrait(seed, PortraitBackground::kWhite);
    const RgbImage tinted = DrawPortrait(seed, PortraitBackground::kTinted);
    for (const auto& c : corners) {
      const uint8_t* w = white.At(c[0], c[1]);
      EXPECT_EQ(w[0] & w[1] & w[2], 255) << "seed " << seed;
      const uint8_t* t = tinted.At(c[0], c[1]);
      EXPECT_LE(std::max({t[0], t[1], t[2]}), 250) << "seed " << seed;
    }
  }
}

TEST(PortraitDrawer, HeadAndShouldersStandOutFromTheBackground) {
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    const RgbImage p = DrawPortrait(seed, PortraitBackground::kWhite);
    // The cheek below the eye: skin, warmer than it is blue.
    const uint8_t* cheek = p.At(44, 62);
    EXPECT_GT(cheek[0], cheek[2]) << "seed " << seed;
    EXPECT_LT(cheek[0] & cheek[1] & cheek[2], 250) << "seed " << seed;
    // The bottom edge is clothing, not background.
    const uint8_t* chest = p.At(20, 125);
    EXPECT_LT(std::min({chest[0], chest[1], chest[2]}), 200) << "seed " << seed;
  }
}

}  // namespace
}  // namespace idmod::cardfixture
