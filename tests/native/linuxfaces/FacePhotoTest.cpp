// The holder's photo on the Linux faces: at its place and drawn size on the front, with each
// card kind's key-colour rule, never on the back, and the template's photo area without one.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "SampleFaces.h"
#include "core/imaging/CardImages.h"

namespace idmod::test {
namespace {

constexpr int kPhotoWidth = 102;
constexpr int kPhotoHeight = 126;

// The bytes of a 102 x 126 24-bit bitmap file whose pixel (x, y), counted from the top left, is
// colour(x, y), as the photo decoder leaves the card's photo in the record.
std::vector<uint8_t> PhotoFileBytes(const std::function<Rgb(int, int)>& colour) {
  const int rowSize = (kPhotoWidth * 3 + 3) / 4 * 4;
  const int pixelBytes = rowSize * kPhotoHeight;
  std::vector<uint8_t> file(54 + pixelBytes, 0);
  auto put = [&file](size_t offset, uint32_t value, int width) {
    for (int i = 0; i < width; ++i) file[offset + i] = static_cast<uint8_t>(value >> (8 * i));
  };
  file[0] = 'B';
  file[1] = 'M';
  put(2, static_cast<uint32_t>(file.size()), 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, kPhotoWidth, 4);
  put(22, kPhotoHeight, 4);
  put(26, 1, 2);
  put(28, 24, 2);
  put(34, pixelBytes, 4);
  for (int y = 0; y < kPhotoHeight; ++y) {
    uint8_t* row = &file[54 + (kPhotoHeight - 1 - y) * rowSize];
    for (int x = 0; x < kPhotoWidth; ++x) {
      const Rgb c = colour(x, y);
      row[3 * x] = c.b;
      row[3 * x + 1] = c.g;
      row[3 * x + 2] = c.r;
    }
  }
  return file;
}

// Patches of the colours the near-white rules decide on, on white, inside a brown frame one pixel
// wide so that the drawn photo's extent shows.
struct ProbePatch {
  const char* name;
  Rgb colour;
  int x, y;  // top left of a 16 x 16 patch in the photo
};
const ProbePatch kProbePatches[] = {
    {"white", {255, 255, 255}, 8, 8},
    {"near white 240", {240, 240, 240}, 30, 8},
    {"cyan-white 239,255,255", {239, 255, 255}, 52, 8},
    {"pure red", {255, 0, 0}, 74, 8},
    {"key colour", {254, 254, 254}, 8, 40},
    {"light grey 250", {250, 250, 250}, 30, 40},
    {"skin", {214, 170, 140}, 52, 40},
    {"dark", {40, 40, 60}, 74, 40},
};
constexpr int kPatchSize = 16;
constexpr Rgb kFrame{120, 80, 50};

Rgb ProbeColour(int x, int y) {
  if (x == 0 || y == 0 || x == kPhotoWidth - 1 || y == kPhotoHeight - 1) return kFrame;
  for (const ProbePatch& patch : kProbePatches) {
    if (x >= patch.x && x < patch.x + kPatchSize && y >= patch.y && y < patch.y + kPatchSize) {
      return patch.colour;
    }
  }
  return {255, 255, 255};
}

enum class Fate { kKept, kRemoved };
constexpr Fate K = Fate::kKept;
constexpr Fate R = Fate::kRemoved;

struct PhotoSide {
  const char* sample;
  int x, y;           // where the photo's top left lands
  int width, height;  // the size it is drawn at
  // What the overlay does to each probe patch, in the order of kProbePatches.
  std::vector<Fate> fates;
};

const PhotoSide kPhotoSides[] = {
    // No near-white mapping: only the key colour itself lets the template through.
    {"resident", 255, 36, 102, 126, {K, K, K, K, R, K, K, K}},
    // Byte mapping: one byte above 250 is enough, and 250 itself is not above it.
    {"permit-hk", 255, 36, 117, 144, {R, K, R, R, R, K, K, K}},
    {"foreign-old", 268, 56, 102, 126, {R, K, R, R, R, K, K, K}},
    // Pixel mapping: red, green and blue all at least 240.
    {"foreign-new", 268, 56, 102, 126, {R, R, K, K, R, R, K, K}},
};

class LinuxFacePhoto : public ::testing::Test {
 protected:
  struct Drawn {
    Pixels face;
    Pixels bare;
  };
  Drawn DrawFront(const char* sample, const std::vector<uint8_t>& photo) const {
    const SampleCard card = ReadSampleCard(sample);
    const CardFaces faces = CardFacesFromRecord(*card.record, card.kind);
    return {Pixels(DrawFaceBitmapFile(nullptr, faces, true, photo.data(), photo.size())),
            Pixels(TemplateFile(faces.front->templateId))};
  }
  const std::vector<uint8_t> probe_ = PhotoFileBytes(ProbeColour);
};

TEST_F(LinuxFacePhoto, KeyColourRulesOfEachCardKind) {
  for (const PhotoSide& side : kPhotoSides) {
    SCOPED_TRACE(side.sample);
    const Drawn drawn = DrawFront(side.sample, probe_);
    ASSERT_FALSE(drawn.face.empty());
    for (size_t i = 0; i < std::size(kProbePatches); ++i) {
      const ProbePatch& patch = kProbePatches[i];
      const int x = side.x + (patch.x + kPatchSize / 2) * side.width / kPhotoWidth;
      const int y = side.y + (patch.y + kPatchSize / 2) * side.height / kPhotoHeight;
      const Rgb expected = side.fates[i] == Fate::kKept ? patch.colour : drawn.bare.at(x, y);
      const Rgb actual = drawn.face.at(x, y);
      EXPECT_EQ(actual, expected) << patch.name << ": got " << int(actual.r) << "," << int(actual.g)
                                  << "," << int(actual.b);
    }
  }
}

TEST_F(LinuxFacePhoto, PhotoCoversExactlyItsDrawnSize) {
  for (const PhotoSide& side : kPhotoSides) {
    SCOPED_TRACE(side.sample);
    const Drawn drawn = DrawFront(side.sample, probe_);
    ASSERT_FALSE(drawn.face.empty());
    const int right = side.x + side.width - 1;
    const int bottom = side.y + side.height - 1;
    for (const auto& [x, y] : {std::pair<int, int>{side.x, side.y},
                               {right, side.y},
                               {side.x, bottom},
                               {right, bottom}}) {
      EXPECT_EQ(drawn.face.at(x, y), kFrame) << "photo frame at " << x << ", " << y;
    }
    for (int y = side.y - 1; y <= bottom + 1; ++y) {
      EXPECT_EQ(drawn.face.at(side.x - 1, y), drawn.bare.at(side.x - 1, y)) << "left, y " << y;
      EXPECT_EQ(drawn.face.at(right + 1, y), drawn.bare.at(right + 1, y)) << "right, y " << y;
    }
    for (int x = side.x; x <= right; ++x) {
      EXPECT_EQ(drawn.face.at(x, side.y - 1), drawn.bare.at(x, side.y - 1)) << "above, x " << x;
      EXPECT_EQ(drawn.face.at(x, bottom + 1), drawn.bare.at(x, bottom + 1)) << "below, x " << x;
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

// A card whose photo did not decode (the record's bytes stay zero), or whose photo bytes are no
// 24-bit bitmap file, shows the template's photo area.
TEST_F(LinuxFacePhoto, WithoutAPhotoThePhotoAreaIsTheTemplate) {
  std::vector<uint8_t> paletted = probe_;
  paletted[28] = 8;  // bits per pixel
  const struct {
    const char* name;
    std::vector<uint8_t> photoFile;
  } photos[] = {
      {"none", {}},
      {"not decoded", std::vector<uint8_t>(kBMPDataSize, 0)},
      {"not a bitmap", {'n', 'o', 't', ' ', 'a', ' ', 'b', 'i', 't', 'm', 'a', 'p'}},
      {"8 bits per pixel", paletted},
      {"pixels cut short", std::vector<uint8_t>(probe_.begin(), probe_.end() - 1)},
  };
  for (const PhotoSide& side : kPhotoSides) {
    for (const auto& photo : photos) {
      SCOPED_TRACE(std::string(side.sample) + ", " + photo.name);
      const Drawn drawn = DrawFront(side.sample, photo.photoFile);
      ASSERT_FALSE(drawn.face.empty());
      EXPECT_TRUE(PhotoAreaIsTemplate(drawn.face, drawn.bare, side));
    }
  }
}

TEST_F(LinuxFacePhoto, TheSampleCardsPhotoShowsOnTheFrontOnly) {
  for (const PhotoSide& side : kPhotoSides) {
    SCOPED_TRACE(side.sample);
    const SampleCard card = ReadSampleCard(side.sample);
    ASSERT_TRUE(card.photoDecoded);
    const CardFaces faces = CardFacesFromRecord(*card.record, card.kind);
    const Pixels front(
        DrawFaceBitmapFile(nullptr, faces, true, card.record->BMPData, kBMPDataSize));
    const Pixels bareFront(TemplateFile(faces.front->templateId));
    EXPECT_FALSE(PhotoAreaIsTemplate(front, bareFront, side));
    const std::vector<uint8_t> back =
        DrawFaceBitmapFile(nullptr, faces, false, card.record->BMPData, kBMPDataSize);
    EXPECT_FALSE(back.empty());
    EXPECT_EQ(back, DrawFaceBitmapFile(nullptr, faces, false, nullptr, 0));
  }
}

}  // namespace
}  // namespace idmod::test
