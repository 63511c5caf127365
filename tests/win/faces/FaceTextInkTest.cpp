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

// One line of text as it should appear on the face. The fields go unchanged to TextBox, so x and y
// are the top left point of the text and fontHeight is the height given to the font.
struct ExpectedText {
  std::u16string text;
  int x, y;
  int fontHeight;
  bool spaced;
};

// A case needs the template that belongs to its side: front picks DrawFront or DrawBack, and
// templateId names the image that result is compared with.
struct InkCase {
  const char* name;
  DrawerFactory make;
  bool front;
  int templateId;
  std::vector<ExpectedText> texts;
};

// An empty text finds nothing and gives npos as well, so it counts as invisible, like one of
// spaces only.
bool Visible(const std::u16string& text) { return text.find_first_not_of(u' ') != text.npos; }

// Must stay above kInkCases: both are set up at run time in the order they are defined, and the
// table calls substr on this string.
const std::u16string kLetters = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Each face against its bare template: every changed pixel lies in the box of an expected text
// at its item's point, and every expected text left ink in its box.
const InkCase kInkCases[] = {
    {"resident front",
     Filled(CardKind::kResident, SampleResidentCard),
     true,
     2006,
     {{u"张晓明", 75, 36, 17, true},
      {u"11010119800105001X", 140, 203, 17, true},
      {u"男", 75, 68, 13, false},
      {u"汉", 160, 68, 13, false},
      {u"1980", 75, 98, 13, false},
      {u"1", 140, 98, 13, false},
      {u"5", 175, 98, 13, false},
      // Fifteen characters of 10 pixels are 112 points; a sixteenth would pass 115.
      {u"北京市东城区景山前街四号院二号", 75, 128, 13, false},
      {u"楼", 75, 148, 13, false}}},
    {"resident front, birth 19801231, no nation, address of 64 characters",
     Filled(CardKind::kResident, SampleResidentCard,
            [](CardRecord& card) {
              // Two-digit months and days print whole, as 12 and 31, while the sample's 0105
              // prints as 1 and 5.
              card.PeopleBirthday = u"19801231";
              card.PeopleNation = u"";
              // The list below has no address and no nation, so ink from either would be stray and
              // fail the case.
              card.PeopleAddress = std::u16string(64, u'路');
            }),
     true,
     2006,
     {{u"张晓明", 75, 36, 17, true},
      {u"11010119800105001X", 140, 203, 17, true},
      {u"男", 75, 68, 13, false},
      {u"1980", 75, 98, 13, false},
      {u"12", 140, 98, 13, false},
      {u"31", 175, 98, 13, false}}},
    {"resident back",
     Filled(CardKind::kResident, SampleResidentCard),
     false,
     2003,
     {{u"北京市公安局东城分局", 170, 180, 13, false},
      {u"2015.03.01-2035.03.01", 170, 213, 13, false}}},
    {"resident back, valid without end",
     Filled(CardKind::kResident, SampleResidentCard,
            [](CardRecord& card) { card.EndDate = u"长期"; }),
     false,
     2003,
     {{u"北京市公安局东城分局", 170, 180, 13, false}, {u"2015.03.01-长期", 170, 213, 13, false}}},
    {"permit front, nation held but not drawn",
     Filled(CardKind::kPermit, SamplePermitCard,
            [](CardRecord& card) { card.PeopleNation = u"汉"; }),
     true,
     2001,
     {{u"陈家豪", 75, 36, 17, true},
      {u"810000199211300019", 140, 203, 17, true},
      {u"男", 75, 68, 13, false},
      {u"1992", 75, 98, 13, false},
      {u"11", 140, 98, 13, false},
      {u"30", 175, 98, 13, false},
      {u"广东省深圳市福田区福华路一号", 75, 128, 13, false}}},
    {"permit back, Hong Kong",
     Filled(CardKind::kPermit, SamplePermitCard),
     false,
     2000,
     {{u"深圳市公安局", 170, 178, 13, false},
      {u"2020.01.01-2025.01.01", 170, 195, 13, false},
      {u"01", 300, 195, 13, false},
      {u"H01234567", 170, 211, 13, false}}},
    {"permit back, Taiwan, issue count 12",
     Filled(CardKind::kPermit, SamplePermitCard,
            [](CardRecord& card) {
              // With this number in place of the sample's H01234567, the back is expected on
              // template 2002 instead of 2000.
              card.PassCheckID = u"83123456";
              card.IssuesNum = 12;
            }),
     false,
     2002,
     {{u"深圳市公安局", 170, 178, 13, false},
      {u"2020.01.01-2025.01.01", 170, 195, 13, false},
      {u"12", 300, 195, 13, false},
      {u"83123456", 170, 211, 13, false}}},
    {"old foreign front",
     Filled(CardKind::kForeignOld, SampleForeignOldCard),
     true,
     2005,
     {{u"SMITH JOHN", 36, 36, 16, true},
      {u"约翰", 36, 56, 16, true},
      {u"USA110075060401", 36, 216, 17, true},
      {u"男", 36, 88, 12, false},
      {u"19750604", 104, 88, 12, false},
      {u"美国", 36, 120, 12, false},
      {u"20100101-20200101", 36, 154, 12, false},
      {u"1100", 36, 186, 12, false}}},
    {"new foreign front",
     Filled(CardKind::kForeignNew, SampleForeignNewCard),
     true,
     2010,
     {{u"MARTIN SOPHIE", 36, 40, 12, true},
      {u"苏菲", 36, 76, 12, true},
      {u"931250198507150029", 116, 206, 16, true},
      {u"女/F", 36, 110, 12, false},
      {u"1985.07.15", 124, 110, 12, false},
      {u"法国/FRA", 36, 148, 12, false},
      {u"2023.12.01-2033.12.01", 36, 186, 12, false}}},
    {"new foreign front, English name of 25 characters",
     Filled(CardKind::kForeignNew, SampleForeignNewCard,
            [](CardRecord& card) {
              card.PeopleName = kLetters.substr(0, 25);
              card.StandbyEName = u"";
              // An empty sex is expected to print as 男/M, not as a gap.
              card.PeopleSex = u"";
              card.EndDate = u"长期";
            }),
     true,
     2010,
     {{kLetters.substr(0, 25), 36, 40, 12, true},
      {u"苏菲", 36, 76, 12, true},
      {u"931250198507150029", 116, 206, 16, true},
      {u"男/M", 36, 110, 12, false},
      {u"1985.07.15", 124, 110, 12, false},
      {u"法国/FRA", 36, 148, 12, false},
      {u"2023.12.01-长期", 36, 186, 12, false}}},
    {"new foreign front, English name of 26 characters",
     Filled(CardKind::kForeignNew, SampleForeignNewCard,
            [](CardRecord& card) {
              // The name is split 20 + 6 over the two fields, but the expected lines are 25 + 1:
              // the parts are joined first and wrapped after, with Z alone at y = 56, between the
              // first line at 40 and the Chinese name at 76.
              card.PeopleName = kLetters.substr(0, 20);
              card.StandbyEName = kLetters.substr(20);
            }),
     true,
     2010,
     {{kLetters.substr(0, 25), 36, 40, 12, true},
      {u"Z", 36, 56, 12, true},
      {u"苏菲", 36, 76, 12, true},
      {u"931250198507150029", 116, 206, 16, true},
      {u"女/F", 36, 110, 12, false},
      {u"1985.07.15", 124, 110, 12, false},
      {u"法国/FRA", 36, 148, 12, false},
      {u"2023.12.01-2033.12.01", 36, 186, 12, false}}},
};

TEST(FaceTextInk, TextsAppearAtTheirItemsPointsAndNowhereElse) {
  for (const InkCase& inkCase : kInkCases) {
    SCOPED_TRACE(inkCase.name);
    auto drawer = inkCase.make();
    const Pixels face(inkCase.front ? drawer->DrawFront() : drawer->DrawBack());
    const Pixels bare = TemplatePixels(inkCase.templateId);
    ASSERT_FALSE(face.empty());
    ASSERT_EQ(face.width(), bare.width());
    ASSERT_EQ(face.height(), bare.height());

    std::vector<Box> boxes;
    for (const ExpectedText& text : inkCase.texts) {
      boxes.push_back(TextBox(text.text, text.x, text.y, text.fontHeight, text.spaced));
    }
    std::vector<int> inkInBox(boxes.size(), 0);
    int strayInk = 0;
    int firstStrayX = -1, firstStrayY = -1;
    for (int y = 0; y < face.height(); ++y) {
      for (int x = 0; x < face.width(); ++x) {
        if (face.at(x, y) == bare.at(x, y)) continue;
        bool expected = false;
        for (size_t i = 0; i < boxes.size(); ++i) {
          if (boxes[i].Contains(x, y)) {
            ++inkInBox[i];
            expected = true;
          }
        }
        if (!expected && strayInk++ == 0) {
          firstStrayX = x;
          firstStrayY = y;
        }
      }
    }
    EXPECT_EQ(strayInk, 0) << "first changed pixel outside the texts at " << firstStrayX << ", "
                           << firstStrayY;
    for (size_t i = 0; i < boxes.size(); ++i) {
      if (Visible(inkCase.texts[i].text)) {
        EXPECT_GT(inkInBox[i], 0) << "no ink for text " << i << " at " << inkCase.texts[i].x << ", "
                                  << inkCase.texts[i].y;
      }
    }
  }
}

// Dark means a mean channel value below 160: {150, 150, 150} sums to 450 and is dark, {160, 160,
// 160} sums to 480 and is not. Pale background print therefore passes.
bool Dark(const Rgb& colour) { return colour.r + colour.g + colour.b < 3 * 160; }

// Labels, titles and marks of the templates sit beside or above the values, never under them.
TEST(FaceTextInk, TemplatesLeaveEveryValueBoxFreeOfPrint) {
  for (const InkCase& inkCase : kInkCases) {
    SCOPED_TRACE(inkCase.name);
    const Pixels bare = TemplatePixels(inkCase.templateId);
    // Without this, a template that failed to load would have no pixels to visit, and the case
    // would pass unchecked.
    ASSERT_FALSE(bare.empty());
    for (const ExpectedText& text : inkCase.texts) {
      const Box box = TextBox(text.text, text.x, text.y, text.fontHeight, text.spaced);
      int dark = 0;
      // Only the right and bottom need clipping: the smallest x and y in the table are 36, so no
      // box starts below 35.
      for (int y = box.top; y < box.bottom && y < bare.height(); ++y) {
        for (int x = box.left; x < box.right && x < bare.width(); ++x) dark += Dark(bare.at(x, y));
      }
      EXPECT_EQ(dark, 0) << "print under the value at " << text.x << ", " << text.y;
    }
  }
}

}  // namespace
}  // namespace test
}  // namespace idmod
