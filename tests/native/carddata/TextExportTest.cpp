#include <gtest/gtest.h>

#include <climits>

#include "CardTexts.h"
#include "core/kinds/TextExport.h"
#include "core/kinds/TextRecordDecoding.h"

namespace {

using idmod::CardKind;
using idmod::TextExportLines;
using Lines = std::vector<std::u16string>;

TEST(TextExportLines, ResidentCard) {
  auto r = FreshRecord();
  r->PeopleName = u"张三";
  r->PeopleSex = u"男";
  r->PeopleNation = u"汉";
  r->PeopleBirthday = u"19851231";
  r->PeopleAddress = u"北京市东城区";
  r->PeopleIDCode = u"110101198512311234";
  r->Department = u"北京市公安局";
  r->StartDate = u"20100101";
  r->EndDate = u"20200101";
  // A resident card's lines have no place for this field, so its text must not turn up in the
  // result.
  r->ChineseName = u"not exported";
  // Nine fields give eight lines, since the start and end dates share the last one. The birth date
  // gains dashes, but the validity dates stay as eight digits.
  const Lines expected = {u"张三",         u"男",
                          u"汉",           u"1985-12-31",
                          u"北京市东城区", u"110101198512311234",
                          u"北京市公安局", u"20100101-20200101"};
  EXPECT_EQ(TextExportLines(*r, CardKind::kResident), expected);
}

TEST(TextExportLines, ForeignOldCard) {
  auto r = FreshRecord();
  r->PeopleName = u"SMITH JOHN";
  r->ChineseName = u"史密斯";
  r->PeopleSex = u"男";
  r->PeopleBirthday = u"19790102";
  r->PeopleNation = u"加拿大";
  r->NationalityCode = u"can";
  r->StartDate = u"20150101";
  r->EndDate = u"20250101";
  r->PeopleIDCode = u"CAN110079010112";
  // The trailing spaces here and in CertVersion must reach the lines, so the export itself does no
  // trimming. The lower-case nationality code likewise passes unchanged.
  r->Department = u"11  ";
  r->CertVersion = u"1 ";
  // The English name comes before the Chinese one, and validity stands ahead of the card number,
  // unlike on the resident card, where it comes last.
  const Lines expected = {
      u"SMITH JOHN",        u"史密斯",          u"男",   u"1979-01-02", u"加拿大", u"can",
      u"20150101-20250101", u"CAN110079010112", u"11  ", u"1 "};
  EXPECT_EQ(TextExportLines(*r, CardKind::kForeignOld), expected);
}

TEST(TextExportLines, ResidencePermit) {
  auto r = FreshRecord();
  r->PeopleName = u"陈大文";
  r->PeopleSex = u"男";
  r->PeopleBirthday = u"19800808";
  r->PeopleAddress = u"广东省深圳市";
  r->PeopleIDCode = u"810000198008080012";
  r->Department = u"深圳市公安局";
  r->StartDate = u"20180901";
  r->EndDate = u"20230901";
  r->PassCheckID = u"H12345678";
  // The count is held as a number, so it is written as u"3" without a leading zero.
  r->IssuesNum = 3;
  const Lines expected = {u"陈大文",
                          u"男",
                          u"1980-08-08",
                          u"广东省深圳市",
                          u"810000198008080012",
                          u"深圳市公安局",
                          u"20180901-20230901",
                          u"H12345678",
                          u"3"};
  EXPECT_EQ(TextExportLines(*r, CardKind::kPermit), expected);
}

TEST(TextExportLines, ForeignNewCardKeepsTheEnglishNamesSpaces) {
  using F = idmod::TextField;
  // The record comes from decoding, so the lines show what the decoder leaves in each field, with
  // u"03" turned into the number 3 and the nation looked up from USA.
  auto r = Decoded(CardTextOf(CardKind::kForeignNew, {{F::kChineseName, u"玛丽"},
                                                      {F::kSexCode, u"2"},
                                                      {F::kIssuesNum, u"03"},
                                                      {F::kPeopleBirthday, u"19850315"},
                                                      {F::kPeopleName, u"BROWN"},
                                                      {F::kPeopleIDCode, u"911840198503150023"},
                                                      {F::kStartDate, u"20230601"},
                                                      {F::kEndDate, u"20330601"},
                                                      {F::kStandbyEName, u"MARY"},
                                                      {F::kNationalityCode, u"USA"},
                                                      {F::kOldIDCardNumber, u""}}));
  // This name is kept with its padding: five letters and 30 spaces make the 35 characters checked
  // below. The blank old card number still takes a line of its own, which keeps the later lines in
  // position.
  const Lines expected = {u"BROWN                              ",
                          u"玛丽",
                          u"女",
                          u"1985-03-15",
                          u"美国",
                          u"USA",
                          u"20230601-20330601",
                          u"911840198503150023",
                          u"",
                          u"MARY",
                          u"3"};
  const Lines lines = TextExportLines(*r, CardKind::kForeignNew);
  EXPECT_EQ(lines, expected);
  // Stops the test before lines[0] is read from an empty vector.
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].size(), 35u);
}

TEST(TextExportLines, LineCountPerKind) {
  // A record at its reset values is enough here, because the number of lines follows from the kind
  // and not from what the fields hold.
  auto r = FreshRecord();
  EXPECT_EQ(TextExportLines(*r, CardKind::kResident).size(), 8u);
  EXPECT_EQ(TextExportLines(*r, CardKind::kForeignOld).size(), 10u);
  EXPECT_EQ(TextExportLines(*r, CardKind::kPermit).size(), 9u);
  EXPECT_EQ(TextExportLines(*r, CardKind::kForeignNew).size(), 11u);
  // Values just outside the four kinds give no lines at all, rather than falling back to one
  // kind's layout.
  EXPECT_TRUE(TextExportLines(*r, static_cast<CardKind>(4)).empty());
  EXPECT_TRUE(TextExportLines(*r, static_cast<CardKind>(-1)).empty());
}

TEST(TextExportLines, TrimmedBlankFieldAndZeroBirthDate) {
  using F = idmod::TextField;
  // Fields not named here, such as both dates, stay blank on the card and are trimmed to empty
  // text. The birth date is eight zero characters, which decoding cuts to empty as well.
  auto r =
      Decoded(CardTextOf(CardKind::kResident, {{F::kPeopleName, u"张三"},
                                               {F::kDepartment, u""},
                                               {F::kPeopleBirthday, std::u16string(8, u'\0')}}));
  const Lines lines = TextExportLines(*r, CardKind::kResident);
  // Blank values must not shorten the list, and the indexes below rely on all eight lines being
  // there.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[3], u"--");
  EXPECT_EQ(lines[6], u"");
  EXPECT_EQ(lines[7], u"-");
}

TEST(BirthLine, EachPieceTakesWhatExists) {
  struct Case {
    std::u16string birthday;
    std::u16string line;
  };
  // The year is the first four characters, the month up to two from the fifth, and the day the
  // last two of the whole text. So u"1990" has no month and reuses 90 as its day, and u"19900"
  // gives 1990, 0 and 00.
  const Case cases[] = {
      {u"19900101", u"1990-01-01"},
      {u"19851231", u"1985-12-31"},
      {u"", u"--"},
      {u" ", u" -- "},
      {u"1", u"1--1"},
      {u"1990", u"1990--90"},
      {u"19900", u"1990-0-00"},
      {u"199001", u"1990-01-01"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(idmod::BirthLine(c.birthday), c.line)
        << std::string(c.birthday.begin(), c.birthday.end());
  }
}

TEST(CountLine, DecimalWithSign) {
  struct Case {
    int32_t count;
    std::u16string line;
  };
  // INT32_MIN has no positive counterpart in 32 bits, so a conversion that first flips the sign in
  // that type would fail on the last case.
  const Case cases[] = {{0, u"0"},
                        {3, u"3"},
                        {12, u"12"},
                        {-1, u"-1"},
                        {-40, u"-40"},
                        {INT32_MAX, u"2147483647"},
                        {INT32_MIN, u"-2147483648"}};
  for (const Case& c : cases) EXPECT_EQ(idmod::CountLine(c.count), c.line);
}

TEST(ValidityLine, JoinsTheDatesWithADash) {
  auto r = FreshRecord();
  r->StartDate = u"20100101";
  // The end date is free text, here a word for long-term validity, so it must be joined as it
  // stands and not parsed.
  r->EndDate = u"长期";
  EXPECT_EQ(idmod::ValidityLine(*r), u"20100101-长期");
  // Both dates reset to a single space, which gives a space on either side of the dash; two empty
  // dates would give the dash alone.
  EXPECT_EQ(idmod::ValidityLine(*FreshRecord()), u" - ");
}

}  // namespace
