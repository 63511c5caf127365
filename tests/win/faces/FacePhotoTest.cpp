#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FaceTestSupport.h"
#include "SampleCards.h"

namespace idmod {
namespace test {
namespace {

enum class Fate { kKept, kRemoved };

struct PhotoSide {
  const char* name;
  DrawerFactory make;
  int templateId;
  int x, y;           // where the photo's top left lands
  int width, height;  // the size it is drawn at
  // What the overlay does to each probe patch, in the order of kProbePatches: white, 240,
  // (239,255,255), red, key colour, 250, skin, dark.
  std::vector<Fate> fates;
};

constexpr Fate K = Fate::kKept;
constexpr Fate R = Fate::kRemoved;

const PhotoSide kPhotoSides[] = {
    // No near-white mapping: only the key colour itself lets the template through.
    {"resident",
     Filled(CardKind::kResident, SampleResidentCard),
     2006,
     255,
     36,
     102,
     126,
     {K, K, K, K, R, K, K, K}},
    // Byte mapping: one byte above 250 is enough, and 250 itself is not above it.
    {"permit",
     Filled(CardKind::kPermit, SamplePermitCard),
     2001,
     255,
     36,
     117,
     144,
     {R, K, R, R, R, K, K, K}},
    {"old foreign",
     Filled(CardKind::kForeignOld, SampleForeignOldCard),
     2005,
     268,
     56,
     102,
     126,
     {R, K, R, R, R, K, K, K}},
    // Pixel mapping: red, green and blue all at least 240.
    {"new foreign",
     Filled(CardKind::kForeignNew, SampleForeignNewCard),
     2010,
     268,
     56,
     102,
     126,
     {R, R, K, K, R, R, K, K}},
};

// The face pixel that shows photo pixel (px, py), for a photo drawn at `side`'s size.
void FacePoint(const PhotoSide& side, int px, int py, int& x, int& y) {
  x = side.x + px * side.width / kPhotoWidth;
  y = side.y + py * side.height / kPhotoHeight;
}

class FacePhoto : public ::testing::Test {
 protected:
  const std::vector<uint8_t> probe_ = PhotoFileBytes(ProbePhotoColour);
};

TEST_F(FacePhoto, KeyColourRulesOfEachCardKind) {
  for (const PhotoSide& side : kPhotoSides) {
    SCOPED_TRACE(side.name);
    auto drawer = side.make(probe_);
    ASSERT_TRUE(drawer->HasPhoto());
    const Pixels face(drawer->DrawFront());
    const Pixels bare = TemplatePixels(side.templateId);
    ASSERT_FALSE(face.empty());
    ASSERT_EQ(side.fates.size(), kProbePatchCount);
    for (size_t i = 0; i < kProbePatchCount; ++i) {
      const ProbePatch& patch = kProbePatches[i];
      int x, y;
      FacePoint(side, patch.x + kProbePatchSize / 2, patch.y + kProbePatchSize / 2, x, y);
      const Rgb expected = side.fates[i] == Fate::kKept ? patch.colour : bare.at(x, y);
      const Rgb actual = face.at(x, y);
      EXPECT_EQ(actual, expected) << patch.name << ": got " << int(actual.r) << "," << int(actual.g)
                                  << "," << int(actual.b);
    }
  }
}

TEST_F(FacePhoto, PhotoCoversExactlyItsDrawnSize) {
  for (const PhotoSide& side : kPhotoSides) {
    SCOPED_TRACE(side.name);
    auto drawer = side.make(probe_);
    const Pixels face(drawer->DrawFront());
    const Pixels bare = TemplatePixels(side.templateId);
    const int right = side.x + side.width - 1;
    const int bottom = side.y + side.height - 1;
    for (const auto& corner : {std::pair<int, int>{side.x, side.y},
                               {right, side.y},
                               {side.x, bottom},
                               {right, bottom}}) {
      EXPECT_EQ(face.at(corner.first, corner.second), kProbeFrame)
          << "photo frame at " << corner.first << ", " << corner.second;
    }
    for (int y = side.y - 1; y <= bottom + 1; ++y) {
      EXPECT_EQ(face.at(side.x - 1, y), bare.at(side.x - 1, y)) << "left of the photo, y " << y;
      EXPECT_EQ(face.at(right + 1, y), bare.at(right + 1, y)) << "right of the photo, y " << y;
    }
    for (int x = side.x; x <= right; ++x) {
      EXPECT_EQ(face.at(x, side.y - 1), bare.at(x, side.y - 1)) << "above the photo, x " << x;
      EXPECT_EQ(face.at(x, bottom + 1), bare.at(x, bottom + 1)) << "below the photo, x " << x;
    }
  }
}

bool PhotoAreaIsTemplate(const Pixels& face, const Pixels& bare, const PhotoSide& side) {
  for (int y = side.y; y < side.y + side.height; ++y) {
    for (int x = side.x; x < side.x + side.width; ++x) {
      if (face.at(x, y) != bare.at(x, y)) return false;
    }
  }
  return true;
}

// A card whose photo did not decode, or whose photo bytes are no 24-bit bitmap file, shows the
// template's photo area.
TEST_F(FacePhoto, WithoutAPhotoThePhotoAreaIsTheTemplate) {
  std::vector<uint8_t> paletted = probe_;
  paletted[28] = 8;  // bits per pixel
  std::vector<uint8_t> cut(probe_.begin(), probe_.end() - 1);
  const struct {
    const char* name;
    std::vector<uint8_t> photoFile;
  } photos[] = {
      {"none", {}},
      {"not a bitmap", {'n', 'o', 't', ' ', 'a', ' ', 'b', 'i', 't', 'm', 'a', 'p'}},
      {"8 bits per pixel", paletted},
      {"pixels cut short", cut},
  };
  for (const PhotoSide& side : kPhotoSides) {
    for (const auto& photo : photos) {
      SCOPED_TRACE(std::string(side.name) + ", " + photo.name);
      auto drawer = side.make(photo.photoFile);
      EXPECT_FALSE(drawer->HasPhoto());
      EXPECT_TRUE(
          PhotoAreaIsTemplate(Pixels(drawer->DrawFront()), TemplatePixels(side.templateId), side));
    }
  }
}

TEST_F(FacePhoto, DrawingTheSameFaceTwiceGivesIdenticalBytes) {
  for (const PhotoSide& side : kPhotoSides) {
    SCOPED_TRACE(side.name);
    auto drawer = side.make(probe_);
    const FaceImage first = drawer->Draw(true, 100);
    const FaceImage second = drawer->Draw(true, 100);
    ASSERT_FALSE(first.bitmap.empty());
    ASSERT_FALSE(first.jpeg.empty());
    EXPECT_TRUE(first.bitmap == second.bitmap);
    EXPECT_TRUE(first.jpeg == second.jpeg);
  }
}

}  // namespace
}  // namespace test
}  // namespace idmod
