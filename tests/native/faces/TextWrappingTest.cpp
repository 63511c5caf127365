#include <gtest/gtest.h>

#include <array>
#include <string>

#include "Utf8.h"
#include "core/faces/FaceDrawing.h"

namespace idmod {
namespace {

// A font in which every character is 13 pixels wide, on a 96 dpi display: 9.75 points each,
// the whole text's width truncated once.
int FixedThirteenPixels(const std::u16string& text) {
  return static_cast<int>(text.size()) * 13 * 72 / 96;
}

std::u16string Characters(size_t count) {
  std::u16string text;
  for (size_t i = 0; i < count; ++i) text += static_cast<char16_t>(u'一' + i);
  return text;
}

std::array<std::u16string, 3> Lines(const std::u16string& text, const TextMeasure& measure) {
  return {WrapTextLine(text, 0, measure), WrapTextLine(text, 1, measure),
          WrapTextLine(text, 2, measure)};
}

// 23 characters need one line more than their 224 points predict and keep the last one; from 34
// on a fourth line would be needed and has no slot.
TEST(WrapTextLine, FixedWidthTextsWrapAtElevenCharacters) {
  const struct {
    size_t length;
    size_t line0, line1, line2;
  } cases[] = {
      {1, 1, 0, 0},     {5, 5, 0, 0},     {11, 11, 0, 0},  {12, 11, 1, 0},
      {20, 11, 9, 0},   {22, 11, 11, 0},  {23, 11, 11, 1}, {33, 11, 11, 11},
      {34, 11, 11, 11}, {63, 11, 11, 11}, {64, 0, 0, 0},   {80, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const std::u16string text = Characters(c.length);
    const auto lines = Lines(text, FixedThirteenPixels);
    EXPECT_EQ(lines[0].size(), c.line0) << c.length << " characters";
    EXPECT_EQ(lines[1].size(), c.line1) << c.length << " characters";
    EXPECT_EQ(lines[2].size(), c.line2) << c.length << " characters";
    if (c.length < kWrapTextLimit) {
      EXPECT_EQ(lines[0] + lines[1] + lines[2], text.substr(0, c.line0 + c.line1 + c.line2))
          << "lines are consecutive pieces of the text";
    }
  }
}

TEST(WrapTextLine, TwentyThreeCharactersKeepTheirLastCharacter) {
  const std::u16string text = Characters(23);
  EXPECT_EQ(FixedThirteenPixels(text), 224);
  EXPECT_EQ(WrapTextLine(text, 2, FixedThirteenPixels), text.substr(22));
}

TEST(WrapTextLine, IndexOutsideTheThreeLinesOrEmptyTextGivesNothing) {
  const std::u16string text = Characters(20);
  for (int index : {-1, 3, 100}) EXPECT_EQ(WrapTextLine(text, index, FixedThirteenPixels), u"");
  for (int index : {0, 1, 2}) EXPECT_EQ(WrapTextLine(u"", index, FixedThirteenPixels), u"");
}

TEST(WrapTextLine, ALineOfExactlyTheWidthEndsThere) {
  // 23 points a character: five fill 115 points exactly; four plus the next is not above it.
  const TextMeasure measure = [](const std::u16string& text) {
    return static_cast<int>(text.size()) * 23;
  };
  const std::u16string text = u"甲乙丙丁戊己庚";
  EXPECT_EQ(Utf8(WrapTextLine(text, 0, measure)), Utf8(u"甲乙丙丁戊"));
  EXPECT_EQ(Utf8(WrapTextLine(text, 1, measure)), Utf8(u"己庚"));
  EXPECT_EQ(WrapTextLine(text, 2, measure), u"");
}

TEST(WrapTextLine, ProportionalWidthsEndALineBeforeTheCharacterThatOverflows) {
  // Latin digits narrower than Chinese characters.
  const TextMeasure measure = [](const std::u16string& text) {
    int points = 0;
    for (char16_t c : text) points += c < 0x80 ? 6 : 10;
    return points;
  };
  const std::u16string text = u"北京市朝阳区建国路1234567890号院";
  // Nine characters of 10 points and four digits of 6 make 114; the next digit would pass 115.
  EXPECT_EQ(Utf8(WrapTextLine(text, 0, measure)), Utf8(u"北京市朝阳区建国路1234"));
  EXPECT_EQ(Utf8(WrapTextLine(text, 1, measure)), Utf8(u"567890号院"));
}

}  // namespace
}  // namespace idmod
