/*
 * Decodes complete text records of the two foreign card generations and compares the resulting
 * card records. OldCardRecord and NewCardRecord each build a well-formed card; a test overwrites
 * the one field it cares about and passes the builder to DecodeOld or DecodeNew. These hand the
 * kind to the decoder themselves, so detection from the kind byte plays no part.
 */
#include <gtest/gtest.h>

#include "RecordFields.h"
#include "TextRecordBuilder.h"
#include "carddata/TextRecordDecoding.h"

namespace {

using idmod::CardRecord;

// Offsets and widths in bytes of the old generation's text record.
TextRecordBuilder OldCardRecord() {
  TextRecordBuilder record;
  record.Field(0, 120, u"SMITH JOHN")
      .Field(120, 2, u"1")
      .Field(122, 30, u"CAN110079010112")
      .Field(152, 6, u"CAN")
      .Field(158, 30, u"史密斯")
      .Field(188, 16, u"20150101")
      .Field(204, 16, u"20250101")
      .Field(220, 16, u"19790101")
      .Field(236, 4, u"01")
      .Field(240, 8, u"1100")
      .Kind('I');
  return record;
}

// Offsets and widths in bytes of the new generation's text record.
TextRecordBuilder NewCardRecord() {
  // The text at 158 belongs to no field of this generation. It is filled in so that the
  // whole-record comparison would show it if it leaked into one.
  TextRecordBuilder record;
  record.Field(0, 30, u"玛丽")
      .Field(30, 2, u"2")
      .Field(32, 4, u"03")
      .Field(36, 16, u"19850315")
      .Field(52, 70, u"BROWN")
      .Field(122, 36, u"911840198503150023")
      .Field(158, 30, u"unused")
      .Field(188, 16, u"20230601")
      .Field(204, 16, u"20330601")
      .Field(220, 22, u"MARY ANNE")
      .Field(242, 6, u"usa")
      .Kind('Y')
      .Byte(249, 0)
      .Field(250, 6, u"123");
  return record;
}

std::unique_ptr<CardRecord> DecodeOld(const TextRecordBuilder& text) {
  auto record = FreshRecord();
  idmod::DecodeTextRecord(*record, text.data(), idmod::CardKind::kForeignOld);
  return record;
}

std::unique_ptr<CardRecord> DecodeNew(const TextRecordBuilder& text) {
  auto record = FreshRecord();
  idmod::DecodeTextRecord(*record, text.data(), idmod::CardKind::kForeignNew);
  return record;
}

// The expected record starts out fresh, so a field not assigned here must still hold its reset
// value after decoding.
TEST(DecodeForeignOldCard, FillsItsFieldsAndLeavesTheOthers) {
  auto expected = FreshRecord();
  expected->PeopleName = u"SMITH JOHN";
  expected->SexCode = 1;
  expected->PeopleSex = u"男";
  expected->PeopleIDCode = u"CAN110079010112";
  expected->NationalityCode = u"CAN";
  expected->PeopleNation = u"加拿大";
  expected->ChineseName = u"史密斯";
  expected->StartDate = u"20150101";
  expected->EndDate = u"20250101";
  expected->PeopleBirthday = u"19790101";
  expected->CertVersion = u"01";
  expected->Department = u"1100";
  ExpectSameFields(*DecodeOld(OldCardRecord()), *expected);
}

// Sixty characters take 120 bytes and reach right up to the sex code at offset 120, leaving no
// space or zero between them. The second check shows that the name did not disturb its neighbour.
TEST(DecodeForeignOldCard, SixtyCharacterNameIsStoredWhole) {
  const std::u16string name = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ ABCDEFGHIJKLMNOPQRSTUVWXYZ ABCDEF";
  ASSERT_EQ(name.size(), 60u);
  auto record = DecodeOld(OldCardRecord().Field(0, 120, name));
  EXPECT_EQ(record->PeopleName, name);
  EXPECT_EQ(record->PeopleSex, u"男");
}

// Both fields are untrimmed: 4 bytes are two characters, so "1" comes back with one space, and 8
// bytes are four, so "11" comes back with two.
TEST(DecodeForeignOldCard, VersionAndAuthorityCodeKeepTheirSpaces) {
  auto record = DecodeOld(OldCardRecord().Field(236, 4, u"1").Field(240, 8, u"11"));
  EXPECT_EQ(record->CertVersion, u"1 ");
  EXPECT_EQ(record->Department, u"11  ");
}

// The field is one character wide. A space or "M" has no digits and converts to 0, so it gets the
// text of code 0.
TEST(DecodeForeignOldCard, UntrimmedSexCode) {
  struct Case {
    std::u16string field;
    std::u16string sex;
    int32_t sexCode;
  };
  const Case cases[] = {
      {u"2", u"女", 0}, {u" ", u"未知", 1}, {u"M", u"未知", 1}, {u"9", u"未说明", 1}};
  for (const Case& c : cases) {
    auto record = DecodeOld(OldCardRecord().Field(120, 2, c.field));
    EXPECT_EQ(record->PeopleSex, c.sex);
    EXPECT_EQ(record->SexCode, c.sexCode);
  }
}

struct NationalityCase {
  std::u16string field;
  std::u16string nation;
};

// The field holds exactly three characters and is not trimmed, so "CH " is looked up with its
// space and finds nothing. A failed lookup leaves the nation empty, not the single space of a
// fresh record.
const NationalityCase kNationalityCases[] = {
    {u"CAN", u"加拿大"},   {u"can", u"加拿大"},
    {u"cAn", u"加拿大"},   {u"HKG", u"中国香港（香港特别行政区）"},
    {u"srb", u"塞尔维亚"}, {u"ROM", u"罗马尼亚"},
    {u"ZZZ", u""},         {u"CH ", u""},
    {u"   ", u""},
};

TEST(DecodeForeignOldCard, NationalityKeepsTheCardsLettersAndLooksUpIgnoringCase) {
  for (const NationalityCase& c : kNationalityCases) {
    auto record = DecodeOld(OldCardRecord().Field(152, 6, c.field));
    EXPECT_EQ(record->NationalityCode, c.field);
    EXPECT_EQ(record->PeopleNation, c.nation) << std::string(c.field.begin(), c.field.end());
  }
}

TEST(DecodeForeignNewCard, FillsItsFieldsAndLeavesTheOthers) {
  auto expected = FreshRecord();
  expected->ChineseName = u"玛丽";
  expected->SexCode = 0;
  expected->PeopleSex = u"女";
  expected->IssuesNum = 3;
  expected->PeopleBirthday = u"19850315";
  // The name field is 70 bytes, or 35 characters, and is kept untrimmed: 5 letters and 30 spaces.
  expected->PeopleName = u"BROWN" + std::u16string(30, u' ');
  expected->PeopleIDCode = u"911840198503150023";
  expected->StartDate = u"20230601";
  expected->EndDate = u"20330601";
  expected->StandbyEName = u"MARY ANNE";
  expected->NationalityCode = u"usa";
  expected->PeopleNation = u"美国";
  expected->OldIDCardNumber = u"123";
  ExpectSameFields(*DecodeNew(NewCardRecord()), *expected);
}

TEST(DecodeForeignNewCard, EnglishNameKeepsAll35Characters) {
  auto record = DecodeNew(NewCardRecord().Field(52, 70, u"LEE"));
  EXPECT_EQ(record->PeopleName.size(), 35u);
  EXPECT_EQ(record->PeopleName, u"LEE" + std::u16string(32, u' '));
}

// This field is trimmed, so blanks become an empty string, which differs from the single space a
// fresh record holds.
TEST(DecodeForeignNewCard, BlankContinuationIsEmpty) {
  auto record = DecodeNew(NewCardRecord().Field(220, 22, u""));
  EXPECT_EQ(record->StandbyEName, u"");
}

// The field is two characters wide, trimmed and then converted: blanks and "A1" have no leading
// digits and give 0, while "-1" keeps its sign.
TEST(DecodeForeignNewCard, CountField) {
  struct Case {
    std::u16string field;
    int32_t count;
  };
  const Case cases[] = {{u"03", 3}, {u"12", 12}, {u"", 0}, {u"A1", 0}, {u"-1", -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeNew(NewCardRecord().Field(32, 4, c.field))->IssuesNum, c.count);
  }
}

TEST(DecodeForeignNewCard, NationalityKeepsTheCardsLettersAndLooksUpIgnoringCase) {
  for (const NationalityCase& c : kNationalityCases) {
    auto record = DecodeNew(NewCardRecord().Field(242, 6, c.field));
    EXPECT_EQ(record->NationalityCode, c.field);
    EXPECT_EQ(record->PeopleNation, c.nation) << std::string(c.field.begin(), c.field.end());
  }
}

// Resident cards keep the department in these 30 bytes, but the new generation has no row for
// them. Zeros, spaces, letters and 0xFF must therefore decode to the same record.
TEST(DecodeForeignNewCard, BytesAt158ChangeNoField) {
  auto plain = DecodeNew(NewCardRecord().Fill(158, 30, 0x00));
  for (uint8_t filler : {uint8_t{0x20}, uint8_t{0x41}, uint8_t{0xFF}}) {
    ExpectSameFields(*DecodeNew(NewCardRecord().Fill(158, 30, filler)), *plain);
  }
}

}  // namespace
