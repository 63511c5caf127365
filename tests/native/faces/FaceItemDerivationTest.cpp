#include <gtest/gtest.h>

#include <string>

#include "Utf8.h"
#include "core/kinds/FaceLayout.h"

namespace idmod {
namespace {

// The year is the first four characters and month and day are the next pairs, as far as the text
// reaches. In 19851001 the month 10 keeps its zero and the day 01 becomes 1; in 19800 the lone 0
// leaves an empty month.
TEST(SplitBirth, MonthAndDayLoseALeadingZeroOnly) {
  const struct {
    std::u16string birth;
    std::u16string year, month, day;
  } cases[] = {
      {u"19800105", u"1980", u"1", u"5"},
      {u"19801231", u"1980", u"12", u"31"},
      {u"19851001", u"1985", u"10", u"1"},
      {u"19850710", u"1985", u"7", u"10"},
      {u"198012", u"1980", u"12", u""},
      {u"1980", u"1980", u"", u""},
      {u"19800", u"1980", u"", u""},
      {u" ", u" ", u"", u""},
      {u"", u"", u"", u""},
  };
  for (const auto& c : cases) {
    const BirthParts parts = SplitBirth(c.birth);
    EXPECT_EQ(parts.year, c.year) << Utf8(c.birth);
    EXPECT_EQ(parts.month, c.month) << Utf8(c.birth);
    EXPECT_EQ(parts.day, c.day) << Utf8(c.birth);
  }
}

TEST(CardValidityText, DatesGetFullStopsAndLongTermStaysAWord) {
  const struct {
    std::u16string start, end, expected;
  } cases[] = {
      {u"20150301", u"20350301", u"2015.03.01-2035.03.01"},
      {u"20150301", u"长期", u"2015.03.01-长期"},
      {u"20201231", u"20301231", u"2020.12.31-2030.12.31"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8(CardValidityText(JoinValidity(c.start, c.end))), Utf8(c.expected));
  }
}

// A trailing blank or digit after the word must not give the plain long-term text. What is
// produced instead is left open.
TEST(CardValidityText, OnlyAnEndOfExactlyLongTermIsKeptAsAWord) {
  EXPECT_NE(CardValidityText(u"20150301-长期 "), u"2015.03.01-长期");
  EXPECT_NE(CardValidityText(u"20150301-长期1"), u"2015.03.01-长期");
}

// Only an upper-case H or M in the very first position counts, so a leading blank or a small
// letter gives 0.
TEST(PermitKind, FirstLetterOfThePassNumberSelectsTheBackFace) {
  const struct {
    std::u16string passNumber;
    int expected;
  } cases[] = {{u"H01234567", 1}, {u"M01234567", 2}, {u"83123456", 0}, {u"", 0},
               {u"h01234567", 0}, {u"m0123", 0},     {u" H0123", 0},   {u"H", 1}};
  for (const auto& c : cases) EXPECT_EQ(PermitKind(c.passNumber), c.expected) << Utf8(c.passNumber);
}

TEST(IssueCountText, AtLeastTwoDigitsZeroFilled) {
  const struct {
    int count;
    std::u16string expected;
  } cases[] = {{0, u"00"}, {1, u"01"}, {12, u"12"}, {123, u"123"}, {-1, u"-1"}};
  // Two is a minimum width, not a limit: 123 stays whole, and -1 already fills both places with
  // its sign.
  for (const auto& c : cases) EXPECT_EQ(IssueCountText(c.count), c.expected) << c.count;
}

TEST(DottedDate, EightDigitsBecomeYearMonthDay) {
  EXPECT_EQ(DottedDate(u"19850715"), u"1985.07.15");
  // Both full stops are written even when the day is missing.
  EXPECT_EQ(DottedDate(u"198507"), u"1985.07.");
}

TEST(ForeignNewDisplayTexts, SexIsFemaleOnlyForExactlyTheFemaleSign) {
  const struct {
    std::u16string sex, expected;
  } cases[] = {{u"女", u"女/F"}, {u"男", u"男/M"},  {u"", u"男/M"},
               {u" ", u"男/M"},  {u"女 ", u"男/M"}, {u"未说明", u"男/M"}};
  for (const auto& c : cases) EXPECT_EQ(Utf8(ForeignNewSexText(c.sex)), Utf8(c.expected));
}

TEST(ForeignNewDisplayTexts, NameNationalityAndValidity) {
  EXPECT_EQ(ForeignNewEnglishName(u"SMITH JOHN ", u"PAUL"), u"SMITH JOHN PAUL");
  EXPECT_EQ(Utf8(ForeignNewNationalityText(u"美国", u"USA")), Utf8(u"美国/USA"));
  EXPECT_EQ(ForeignNewValidityText(u"20231201", u"20331201"), u"2023.12.01-2033.12.01");
  EXPECT_EQ(Utf8(ForeignNewValidityText(u"20231201", u"长期")), Utf8(u"2023.12.01-长期"));
}

TEST(EnglishNameLine, SplitsByCountAfterTwentyFiveCharacters) {
  const std::u16string alphabet = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const struct {
    std::u16string name, line0, line1;
  } cases[] = {
      {alphabet.substr(0, 25), alphabet.substr(0, 25), u""},
      {alphabet, alphabet.substr(0, 25), u"Z"},
      {u"LI", u"LI", u""},
      {u"", u"", u""},
      {alphabet + alphabet, alphabet.substr(0, 25), u"Z" + alphabet},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EnglishNameLine(c.name, 0), c.line0) << Utf8(c.name);
    EXPECT_EQ(EnglishNameLine(c.name, 1), c.line1) << Utf8(c.name);
    EXPECT_EQ(EnglishNameLine(c.name, 2), u"") << Utf8(c.name);
  }
}

}  // namespace
}  // namespace idmod
