// The Linux faces of every sample card against their templates and layouts: the file is the
// template's size with the Windows faces' header, and every text leaves its ink inside the box its
// item's point, font height and measured width give it, and nowhere else but the photo.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SampleFaces.h"
#include "core/faces/BitmapFileFormat.h"
#include "core/faces/PhotoRules.h"
#include "core/imaging/CardImages.h"
#include "platform/posix/faces/FaceText.h"

namespace idmod::test {
namespace {

using CardChange = std::function<void(CardRecord&)>;

// One card to draw: `sample` is the stem handed to ReadSampleCard, and `change` alters the decoded
// record before its faces are built. It is empty for a card drawn as it is, so it must be tested
// before it is called.
struct FaceCase {
  std::string name;
  const char* sample;
  CardChange change;
};

const std::u16string kLetters = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Every sample card as it is, then the texts that take other paths through the layouts.
std::vector<FaceCase> FaceCases() {
  std::vector<FaceCase> cases;
  for (const SampleCardFaces& sample : kSampleCardFaces)
    cases.push_back({sample.card, sample.card, {}});
  // 63 characters here and 64 in the next case stand on the two sides of the length at which the
  // address is left out.
  cases.push_back({"resident, birth 19801231, no nation, address of 63 characters", "resident",
                   [](CardRecord& card) {
                     card.PeopleBirthday = u"19801231";
                     card.PeopleNation = u"";
                     card.PeopleAddress = std::u16string(63, u'路');
                   }});
  cases.push_back({"resident, address of 64 characters left out", "resident",
                   [](CardRecord& card) { card.PeopleAddress = std::u16string(64, u'路'); }});
  cases.push_back({"permit, Taiwan, issue count 12", "permit-taiwan",
                   [](CardRecord& card) { card.IssuesNum = 12; }});
  cases.push_back(
      {"new foreign, English name of 26 characters", "foreign-new", [](CardRecord& card) {
         // The 26 letters are cut at 20: A to T go into PeopleName and U to Z into StandbyEName.
         card.PeopleName = kLetters.substr(0, 20);
         card.StandbyEName = kLetters.substr(20);
       }});
  return cases;
}

struct DrawnSample {
  SampleCard card;
  CardFaces faces;
};

// The record is changed first and the faces are built from it afterwards, so they follow the
// altered fields. The kind stays the one ReadSampleCard left, since a change sees only the record.
DrawnSample Prepare(const FaceCase& faceCase) {
  DrawnSample drawn{ReadSampleCard(faceCase.sample), {}};
  if (faceCase.change) faceCase.change(*drawn.card.record);
  drawn.faces = CardFacesFromRecord(*drawn.card.record, drawn.card.kind);
  return drawn;
}

std::vector<uint8_t> Draw(const DrawnSample& drawn, bool front) {
  return DrawFaceBitmapFile(nullptr, drawn.faces, front, drawn.card.record->BMPData, kBMPDataSize);
}

// False for an empty text and for one of nothing but U+0020 spaces, which leaves no ink to look
// for. A full-width space counts as visible.
bool Visible(const std::u16string& text) { return text.find_first_not_of(u' ') != text.npos; }

TEST(LinuxFaces, EachFaceIsItsTemplatesSizeWithTheWindowsFacesHeader) {
  for (const FaceCase& faceCase : FaceCases()) {
    const DrawnSample drawn = Prepare(faceCase);
    ASSERT_TRUE(drawn.card.photoDecoded) << faceCase.name;
    for (bool front : {true, false}) {
      SCOPED_TRACE(faceCase.name + (front ? ", front" : ", back"));
      const FaceLayout* layout = front ? drawn.faces.front : drawn.faces.back;
      ASSERT_NE(layout, nullptr);
      const std::vector<uint8_t> file = Draw(drawn, front);
      const std::vector<uint8_t> bare = TemplateFile(layout->templateId);
      const Pixels barePixels(bare);
      ASSERT_FALSE(barePixels.empty());
      EXPECT_EQ(file.size(), bare.size());
      // The expected headers come from the template's dimensions at 24 bits a pixel, not from the
      // drawn file, so a wrong size in that file cannot agree with itself.
      const BitmapFileLayout expected =
          MakeBitmapFileLayout(24, barePixels.width(), barePixels.height());
      const auto fileHeader = BitmapFileHeaderBytes(expected);
      const auto infoHeader =
          FaceBitmapInfoHeaderBytes(expected, barePixels.width(), barePixels.height());
      // std::equal reads as many bytes of the file as each header holds, so the length is checked
      // first. The info header starts at byte 14, right behind the file header.
      ASSERT_GE(file.size(), fileHeader.size() + infoHeader.size());
      EXPECT_TRUE(std::equal(fileHeader.begin(), fileHeader.end(), file.begin()));
      EXPECT_TRUE(std::equal(infoHeader.begin(), infoHeader.end(), file.begin() + 14));
      EXPECT_EQ(Pixels(file).width(), layout->width);
      EXPECT_EQ(Pixels(file).height(), layout->height);
    }
  }
}

TEST(LinuxFaces, TextsLeaveInkInTheirItemsBoxesAndNowhereElseButThePhoto) {
  for (const FaceCase& faceCase : FaceCases()) {
    const DrawnSample drawn = Prepare(faceCase);
    for (bool front : {true, false}) {
      SCOPED_TRACE(faceCase.name + (front ? ", front" : ", back"));
      const FaceLayout* layout = front ? drawn.faces.front : drawn.faces.back;
      ASSERT_NE(layout, nullptr);
      const Pixels face(Draw(drawn, front));
      const Pixels bare(TemplateFile(layout->templateId));
      ASSERT_FALSE(face.empty());
      ASSERT_EQ(face.width(), bare.width());
      ASSERT_EQ(face.height(), bare.height());

      // The texts' boxes go in first and the photo's last, so index i means the same text in
      // `texts`, `boxes` and `inkInBox`. The ink check after the scan depends on that order.
      std::vector<Box> boxes;
      const std::vector<ExpectedText> texts = ExpectedTexts(drawn.faces, front);
      for (const ExpectedText& text : texts) boxes.push_back(text.box);
      if (front && layout->photo) {
        const PhotoExtent size = PhotoDestinationSize(layout->photo->size, 102, 126);
        boxes.push_back({layout->photo->x, layout->photo->y, layout->photo->x + size.width,
                         layout->photo->y + size.height});
      }
      std::vector<int> inkInBox(boxes.size(), 0);
      int strayInk = 0;
      int firstStrayX = -1, firstStrayY = -1;
      for (int y = 0; y < face.height(); ++y) {
        for (int x = 0; x < face.width(); ++x) {
          // Ink is a pixel that differs from the bare template. at() has no range check, which is
          // why the two sizes were asserted equal above.
          if (face.at(x, y) == bare.at(x, y)) continue;
          bool expected = false;
          for (size_t i = 0; i < boxes.size(); ++i) {
            // There is no break after a hit: a pixel where boxes overlap counts for each of them.
            if (boxes[i].Contains(x, y)) {
              ++inkInBox[i];
              expected = true;
            }
          }
          // The && keeps expected pixels out of the count, and the post-increment lets only the
          // first stray one in, so the message names the topmost changed pixel while the count
          // goes on.
          if (!expected && strayInk++ == 0) {
            firstStrayX = x;
            firstStrayY = y;
          }
        }
      }
      EXPECT_EQ(strayInk, 0) << "first changed pixel outside the texts and the photo at "
                             << firstStrayX << ", " << firstStrayY;
      // Only the texts must show ink; the photo's box merely allows changes.
      for (size_t i = 0; i < texts.size(); ++i) {
        if (Visible(texts[i].text)) {
          EXPECT_GT(inkInBox[i], 0)
              << "no ink for text " << i << " at " << texts[i].x << ", " << texts[i].y;
        }
      }
      // Without this, a layout that placed no text at all could pass, as the loop above would have
      // nothing to check.
      if (layout->frame == FaceFrame::kDrawn && layout->groups.size() > 0) {
        EXPECT_FALSE(texts.empty()) << "a drawn face of a sample card prints texts";
      }
    }
  }
}

// The wrapping walk gets the measurement of the shaped text: at 13 pixels the resident card's characters are
// 10 pixels wide, so fifteen (112 points) fill an address line and a sixteenth would pass 115.
TEST(LinuxFaces, AddressLinesWrapByThePangoMeasurement) {
  DrawnSample drawn = Prepare({"resident", "resident", [](CardRecord& card) {
                                 card.PeopleAddress = u"北京市东城区景山前街四号院二号楼";
                               }});
  std::vector<std::u16string> lines;
  for (const ExpectedText& text : ExpectedTexts(drawn.faces, true)) {
    // The address lines are picked out by their place, x 75 and y 128 or further down, and
    // compared in the order in which ExpectedTexts returns them.
    if (text.x == 75 && text.y >= 128) lines.push_back(text.text);
  }
  EXPECT_EQ(lines, (std::vector<std::u16string>{u"北京市东城区景山前街四号院二号", u"楼"}));
}

// A card's text with an unpaired surrogate keeps the rest of its characters, the surrogate drawn
// as U+FFFD; a character outside the BMP is one character, as on Windows.
TEST(LinuxFaces, TextsWithSurrogatesKeepTheirOtherCharacters) {
  const FaceFont font(13, 0);
  ASSERT_TRUE(font.usable());
  const int plain = font.WidthPixels(u"张三");
  // A surrogate that was simply dropped would give just the plain width, and a text cut off at it
  // a smaller one.
  EXPECT_GT(font.WidthPixels(u"张\xD800三"), plain);
  EXPECT_EQ(font.WidthPixels(u"张\xD800三"), font.WidthPixels(u"张\xFFFD三"));
  EXPECT_EQ(font.WidthPixels(u"张\xDC00三"), font.WidthPixels(u"张\xFFFD三"));
  EXPECT_EQ(font.WidthPixels(u"\xD840\xDC0B"), font.WidthPixels(u"\U0002000B"));
}

TEST(LinuxFaces, FacesWithoutLayoutsAreEmpty) {
  CardFaces none;
  EXPECT_TRUE(DrawFaceBitmapFile(nullptr, none, true, nullptr, 0).empty());
  EXPECT_TRUE(DrawFaceBitmapFile(nullptr, none, false, nullptr, 0).empty());
}

}  // namespace
}  // namespace idmod::test
