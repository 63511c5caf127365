// The Linux faces against the faces the x86 Windows build draws of the same sample cards: the same
// file size and header, and each item's ink where the Windows face has it, within a few pixels
// (the fonts' pixels may differ, their places may not).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "SampleFaces.h"
#include "core/faces/PhotoRules.h"
#include "core/imaging/CardImages.h"

namespace idmod::test {
namespace {

// How far an item's ink box may lie from the Windows one, and how far around its own box its ink
// is looked for.
constexpr int kTolerance = 3;
// One more than kTolerance, so ink that strays by the allowed 3 pixels beyond its box is still
// measured whole, and a shift of 4 shows as 4 instead of being clipped to a passing 3.
constexpr int kSearchMargin = 4;

std::string WindowsFace(const std::string& card, bool front) {
  return std::string(IDMOD_WINDOWS_FACES_DIR) + "/" + card + (front ? "/front.bmp" : "/back.bmp");
}

// The result may reach below zero or past the picture; InkBox clips it to the face.
Box Widened(const Box& box, int by) {
  return {box.left - by, box.top - by, box.right + by, box.bottom + by};
}

std::string Describe(const Box& box) {
  return "(" + std::to_string(box.left) + "," + std::to_string(box.top) + ")-(" +
         std::to_string(box.right) + "," + std::to_string(box.bottom) + ")";
}

// Compares edge by edge, not by centre or size: a left edge at 75 matches one at 78 but not one at
// 79, however well the other three agree.
bool Near(const Box& a, const Box& b) {
  return std::abs(a.left - b.left) <= kTolerance && std::abs(a.top - b.top) <= kTolerance &&
         std::abs(a.right - b.right) <= kTolerance && std::abs(a.bottom - b.bottom) <= kTolerance;
}

bool Visible(const std::u16string& text) { return text.find_first_not_of(u' ') != text.npos; }

// Skips the comparison when a sample card has no Windows front, since those faces come from a
// separate build. Only the fronts are probed here; a missing back reads as an empty file and fails
// the size check in the test.
class WindowsFaces : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const SampleCardFaces& sample : kSampleCardFaces) {
      if (ReadFileBytes(WindowsFace(sample.card, true)).empty()) {
        GTEST_SKIP() << "no Windows face of the sample card " << sample.card << " in "
                     << IDMOD_WINDOWS_FACES_DIR
                     << ": build the x86 Windows tree (scripts/build) and configure build/native "
                        "with -DIDMOD_X86_BUILD=<its folder> to compare the faces";
      }
    }
  }
};

TEST_F(WindowsFaces, EverySampleCardsItemsLieWhereTheWindowsFacesHaveThem) {
  for (const SampleCardFaces& sample : kSampleCardFaces) {
    const SampleCard card = ReadSampleCard(sample.card);
    const CardFaces faces = CardFacesFromRecord(*card.record, card.kind);
    for (bool front : {true, false}) {
      SCOPED_TRACE(std::string(sample.card) + (front ? ", front" : ", back"));
      const FaceLayout* layout = front ? faces.front : faces.back;
      ASSERT_NE(layout, nullptr);
      const std::vector<uint8_t> windowsFile = ReadFileBytes(WindowsFace(sample.card, front));
      const std::vector<uint8_t> linuxFile =
          DrawFaceBitmapFile(nullptr, faces, front, card.record->BMPData, kBMPDataSize);
      // Equal sizes and at least 54 bytes are asserted first because std::equal below reads 54
      // bytes from both files: 14 of file header and 40 of info header.
      ASSERT_EQ(linuxFile.size(), windowsFile.size());
      ASSERT_GE(linuxFile.size(), 54u);
      EXPECT_TRUE(std::equal(linuxFile.begin(), linuxFile.begin() + 54, windowsFile.begin()))
          << "the bitmap headers differ";
      const Pixels windows(windowsFile);
      const Pixels linux(linuxFile);
      const Pixels bare(TemplateFile(layout->templateId));
      ASSERT_FALSE(windows.empty());
      ASSERT_EQ(windows.width(), bare.width());
      ASSERT_EQ(windows.height(), bare.height());

      // `places` and `names` grow together, one entry each per item, so index i names the place
      // that failed.
      std::vector<Box> places;
      std::vector<std::string> names;
      for (const ExpectedText& text : ExpectedTexts(faces, front)) {
        // A text of spaces alone would fail the ink checks below on both faces.
        if (!Visible(text.text)) continue;
        places.push_back(Widened(text.box, kSearchMargin));
        names.push_back("text at " + std::to_string(text.x) + "," + std::to_string(text.y));
      }
      if (front && layout->photo && card.photoDecoded) {
        const PhotoExtent size = PhotoDestinationSize(layout->photo->size, 102, 126);
        places.push_back({layout->photo->x, layout->photo->y, layout->photo->x + size.width,
                          layout->photo->y + size.height});
        names.push_back("photo");
      }
      for (size_t i = 0; i < places.size(); ++i) {
        // Both faces are searched in the same place and against the same template, so the two ink
        // boxes can be compared directly.
        const Box windowsInk = InkBox(windows, bare, places[i]);
        const Box linuxInk = InkBox(linux, bare, places[i]);
        // Emptiness is checked separately because two faces without ink give the same inside-out
        // box from InkBox, which Near would accept.
        EXPECT_FALSE(windowsInk.empty()) << names[i] << ": no ink on the Windows face";
        EXPECT_FALSE(linuxInk.empty()) << names[i] << ": no ink on the Linux face";
        EXPECT_TRUE(Near(windowsInk, linuxInk))
            << names[i] << ": Windows ink " << Describe(windowsInk) << ", Linux ink "
            << Describe(linuxInk);
      }
      // Nothing the Windows face prints lies outside the places the Linux face prints at.
      int stray = 0;
      // The loop above looks only inside the known places. This scan covers the whole Windows
      // face, so an item the Linux layout lacks is noticed too.
      for (int y = 0; y < windows.height(); ++y) {
        for (int x = 0; x < windows.width(); ++x) {
          if (windows.at(x, y) == bare.at(x, y)) continue;
          const bool placed = std::any_of(places.begin(), places.end(),
                                          [x, y](const Box& b) { return b.Contains(x, y); });
          // Only the first stray pixel gets its own message; the total is reported once after the
          // scan.
          if (!placed && stray++ == 0)
            ADD_FAILURE() << "Windows ink outside every item at " << x << ", " << y;
        }
      }
      EXPECT_EQ(stray, 0);
    }
  }
}

}  // namespace
}  // namespace idmod::test
