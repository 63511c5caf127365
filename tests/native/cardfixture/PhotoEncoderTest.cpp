/*
 * Encodes drawn portraits and checks the block's size, its header bytes and the choice of quality.
 * EncodePhoto picks a quality itself, and EncodePhotoAtQuality with a given quality serves to
 * check that choice.
 */
#include <gtest/gtest.h>

#include "PhotoEncoder.h"
#include "PortraitDrawer.h"
#include "WltHeader.h"

namespace idmod::cardfixture {
namespace {

TEST(PhotoEncoder, ChoosesTheHighestQualityThatFitsTheCard) {
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    for (PortraitBackground background :
         {PortraitBackground::kTinted, PortraitBackground::kWhite}) {
      const RgbImage picture = DrawPortrait(seed, background);
      EncodedPhoto photo;
      ASSERT_TRUE(EncodePhoto(picture, photo));
      EXPECT_LE(photo.block.size(), 1024u);
      EXPECT_EQ(photo.block[5], photo.quality);
      // Tries all higher qualities, not just the next, since size need not grow with every step.
      for (int higher = photo.quality + 1; higher <= 100; ++higher) {
        EncodedPhoto bigger;
        ASSERT_TRUE(EncodePhotoAtQuality(picture, higher, bigger));
        EXPECT_GT(bigger.block.size(), 1024u) << "seed " << seed << " quality " << higher;
      }
    }
  }
}

TEST(PhotoEncoder, HeaderDescribesTheScan) {
  EncodedPhoto photo;
  ASSERT_TRUE(EncodePhotoAtQuality(DrawPortrait(2, PortraitBackground::kWhite), 60, photo));
  const std::vector<uint8_t>& b = photo.block;
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "IDPH");
  EXPECT_EQ(b[4], 1);
  EXPECT_EQ(b[5], 60);
  EXPECT_EQ(b[6] | b[7] << 8, 102);
  EXPECT_EQ(b[8] | b[9] << 8, 126);
  // Numbers are stored low byte first, and this length leaves out the 12 header bytes.
  EXPECT_EQ(size_t(b[10] | b[11] << 8), b.size() - 12);
}

TEST(PhotoEncoder, RefusesPicturesOfAnotherSize) {
  EncodedPhoto photo;
  EXPECT_FALSE(EncodePhoto(RgbImage(101, 126), photo));
  EXPECT_FALSE(EncodePhoto(RgbImage(102, 127), photo));
  // The size is right here; quality 0 is what gets refused.
  EXPECT_FALSE(EncodePhotoAtQuality(DrawPortrait(1, PortraitBackground::kWhite), 0, photo));
}

}  // namespace
}  // namespace idmod::cardfixture
