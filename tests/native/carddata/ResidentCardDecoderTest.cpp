/*
 * Decodes a resident card's text record, laid out by byte offset, and checks names, codes,
 * trimming and blank input. A shared builder gives one complete card; a test overwrites the fields
 * it is about, decodes into a fresh record and looks at the outcome. Sex and nation each yield two
 * values, a number and a display text, so those tests check both.
 */
#include <gtest/gtest.h>

#include "RecordFields.h"
#include "TextRecordBuilder.h"
#include "carddata/TextRecordDecoding.h"

namespace {

using idmod::CardRecord;
using idmod::DecodeTextRecord;

// Offsets and widths in bytes of the resident card's text record.
TextRecordBuilder ResidentRecord() {
  // The Zs fill the 36 bytes from 220 to the end of the record at 256. The expected values hold no
  // Z, so a read that strays past the end date shows up.
  TextRecordBuilder record;
  record.Field(0, 30, u"张三")
      .Field(30, 2, u"2")
      .Field(32, 4, u"01")
      .Field(36, 16, u"19900101")
      .Field(52, 70, u"北京市东城区东华门大街1号")
      .Field(122, 36, u"11010119900101123X")
      .Field(158, 30, u"北京市公安局东城分局")
      .Field(188, 16, u"20100101")
      .Field(204, 16, u"20200101")
      .Field(220, 36, u"ZZZZZZZZZZZZZZZZZZ");
  return record;
}

std::unique_ptr<CardRecord> Decode(const TextRecordBuilder& text) {
  auto record = FreshRecord();
  DecodeTextRecord(*record, text.data(), idmod::CardKind::kResident);
  return record;
}

TEST(DecodeResidentCard, FillsItsFieldsAndLeavesTheOthers) {
  auto actual = FreshRecord();
  // Set before decoding and expected unchanged, which shows that decoding does not reset the
  // record it is given.
  actual->NewAppMsg = u"迁入地址";
  DecodeTextRecord(*actual, ResidentRecord().data(), idmod::CardKind::kResident);

  auto expected = FreshRecord();
  expected->NewAppMsg = u"迁入地址";
  expected->PeopleName = u"张三";
  expected->SexCode = 0;
  expected->PeopleSex = u"女";
  expected->NationCode = 1;
  expected->PeopleNation = u"汉";
  expected->PeopleBirthday = u"19900101";
  expected->PeopleAddress = u"北京市东城区东华门大街1号";
  expected->PeopleIDCode = u"11010119900101123X";
  expected->Department = u"北京市公安局东城分局";
  expected->StartDate = u"20100101";
  expected->EndDate = u"20200101";
  ExpectSameFields(*actual, *expected);
}

TEST(DecodeResidentCard, DecodesFromTheRecordsOwnTextRecord) {
  const TextRecordBuilder text = ResidentRecord();
  auto record = FreshRecord();
  // Input and output now share one object. Decoding must not clear or overwrite TextRecord before
  // it has read the fields from it.
  std::copy(text.data(), text.data() + 256, record->TextRecord);
  DecodeTextRecord(*record, record->TextRecord, idmod::CardKind::kResident);
  EXPECT_EQ(record->PeopleName, u"张三");
  EXPECT_EQ(record->EndDate, u"20200101");
}

TEST(DecodeResidentCard, SexCodes) {
  struct Case {
    std::u16string field;
    std::u16string sex;
    int32_t sexCode;
  };
  // Among these codes 2 alone stores 0; the others store 1, even where the text says unknown or
  // unstated.
  const Case cases[] = {
      {u"2", u"女", 0},   {u"1", u"男", 1},   {u"9", u"未说明", 1}, {u"0", u"未知", 1},
      {u"A", u"未知", 1}, {u" ", u"未知", 1}, {u"5", u"不详", 1},
  };
  for (const Case& c : cases) {
    auto record = Decode(ResidentRecord().Field(30, 2, c.field));
    EXPECT_EQ(record->PeopleSex, c.sex) << std::string(c.field.begin(), c.field.end());
    EXPECT_EQ(record->SexCode, c.sexCode) << std::string(c.field.begin(), c.field.end());
  }
}

TEST(DecodeResidentCard, NationCodes) {
  struct Case {
    std::u16string field;
    int32_t code;
    std::u16string nation;
  };
  // The number and the name are separate results: u"-1" keeps -1 and u"99" keeps 99 although both
  // get the fallback name. A leading space is skipped, so u" 3" is 3, while u"x1" does not start
  // with a number and gives 0.
  const Case cases[] = {
      {u"01", 1, u"汉"},    {u"98", 98, u"外国血统中国籍人士"},
      {u"57", 57, u"其他"}, {u"00", 0, u"其他"},
      {u"99", 99, u"其他"}, {u"81", 81, u"穿青人"},
      {u"1", 1, u"汉"},     {u" 3", 3, u"回"},
      {u"  ", 0, u"其他"},  {u"-1", -1, u"其他"},
      {u"x1", 0, u"其他"},
  };
  for (const Case& c : cases) {
    auto record = Decode(ResidentRecord().Field(32, 4, c.field));
    // The codes are plain ASCII, so narrowing them character by character is enough for the
    // failure message.
    EXPECT_EQ(record->NationCode, c.code) << std::string(c.field.begin(), c.field.end());
    EXPECT_EQ(record->PeopleNation, c.nation) << std::string(c.field.begin(), c.field.end());
  }
}

TEST(DecodeResidentCard, FullWidthNameStaysClearOfTheSexCode) {
  auto record =
      Decode(ResidentRecord().Field(0, 30, u"欧阳娜娜娜娜娜娜娜娜娜娜娜娜娜").Field(30, 2, u"1"));
  EXPECT_EQ(record->PeopleName, u"欧阳娜娜娜娜娜娜娜娜娜娜娜娜娜");
  EXPECT_EQ(record->PeopleSex, u"男");
}

TEST(DecodeResidentCard, TrimmingKeepsLeadingInnerAndWideSpaces) {
  // Trimming takes off only ordinary spaces at the end. The wide space U+3000 and the tab stay,
  // and the tab also protects nothing but itself: the padding after it still goes.
  auto record = Decode(ResidentRecord()
                           .Field(0, 30, u" 李 四")
                           .Field(52, 70, u"上海市黄浦区\u3000\u3000")
                           .Field(158, 30, u"某市\t公安局\t"));
  EXPECT_EQ(record->PeopleName, u" 李 四");
  EXPECT_EQ(record->PeopleAddress, u"上海市黄浦区\u3000\u3000");
  EXPECT_EQ(record->Department, u"某市\t公安局\t");
}

TEST(DecodeResidentCard, ZeroInsideAFieldCutsIt) {
  // The length 7 is given because a plain literal would end at the zero: three characters, the
  // zero, three more. Decoding keeps the first three, and the field after the address is
  // unaffected.
  auto record = Decode(ResidentRecord().Field(52, 70, std::u16string(u"北京市\0东城区", 7)));
  EXPECT_EQ(record->PeopleAddress, u"北京市");
  EXPECT_EQ(record->PeopleIDCode, u"11010119900101123X");
}

TEST(DecodeResidentCard, BlankFieldsBecomeEmpty) {
  TextRecordBuilder blank;
  auto record = Decode(blank);
  EXPECT_EQ(record->PeopleName, u"");
  EXPECT_EQ(record->PeopleAddress, u"");
  EXPECT_EQ(record->PeopleSex, u"未知");
  EXPECT_EQ(record->SexCode, 1);
  EXPECT_EQ(record->NationCode, 0);
  EXPECT_EQ(record->PeopleNation, u"其他");

  TextRecordBuilder zeros;
  // Zeros instead of spaces: each text is cut at its first character, and the codes end up the
  // same as on the blank card.
  zeros.Fill(0, 256, 0x00);
  record = Decode(zeros);
  EXPECT_EQ(record->PeopleName, u"");
  EXPECT_EQ(record->PeopleBirthday, u"");
  EXPECT_EQ(record->PeopleSex, u"未知");
  EXPECT_EQ(record->PeopleNation, u"其他");
}

}  // namespace
