/*
 * Decodes a residence permit's text record, laid out by byte offset, and checks the resulting card
 * record. The tests share one complete permit; those about a single field overwrite it first and
 * then decode into a fresh record, so a changed result comes from that field.
 */
#include <gtest/gtest.h>

#include "RecordFields.h"
#include "TextRecordBuilder.h"
#include "carddata/TextRecordDecoding.h"

namespace {

using idmod::CardRecord;

// Offsets and widths in bytes of the residence permit's text record.
TextRecordBuilder PermitRecord() {
  // Fields adjoin: 30 + 2 = 32, 32 + 4 = 36, and so on up to 238 + 4 = 242. Widths count bytes, so
  // 18 bytes hold nine characters.
  TextRecordBuilder record;
  record.Field(0, 30, u"陈大文")
      .Field(30, 2, u"1")
      .Field(32, 4, u"01")
      .Field(36, 16, u"19800808")
      .Field(52, 70, u"广东省深圳市福田区")
      .Field(122, 36, u"810000198008080012")
      .Field(158, 30, u"深圳市公安局")
      .Field(188, 16, u"20180901")
      .Field(204, 16, u"20230901")
      .Field(220, 18, u"H12345678")
      .Field(238, 4, u"02")
      .Kind('J');
  return record;
}

std::unique_ptr<CardRecord> Decode(const TextRecordBuilder& text) {
  auto record = FreshRecord();
  idmod::DecodeTextRecord(*record, text.data(), idmod::CardKind::kPermit);
  return record;
}

TEST(DecodeResidencePermit, FillsItsFieldsAndLeavesTheOthers) {
  auto expected = FreshRecord();
  expected->PeopleName = u"陈大文";
  expected->SexCode = 1;
  expected->PeopleSex = u"男";
  expected->PeopleBirthday = u"19800808";
  expected->PeopleAddress = u"广东省深圳市福田区";
  expected->PeopleIDCode = u"810000198008080012";
  expected->Department = u"深圳市公安局";
  expected->StartDate = u"20180901";
  expected->EndDate = u"20230901";
  expected->PassCheckID = u"H12345678";
  expected->IssuesNum = 2;
  // The permit carries u"01" in its nation bytes, yet no nation is expected here.
  ExpectSameFields(*Decode(PermitRecord()), *expected);
}

TEST(DecodeResidencePermit, NationBytesAreNeverRead) {
  for (const std::u16string nation : {u"01", u"98", u"汉族", u""}) {
    auto record = Decode(PermitRecord().Field(32, 4, nation));
    // A single space and 0 are the reset values, so both fields must come through untouched.
    EXPECT_EQ(record->PeopleNation, u" ");
    EXPECT_EQ(record->NationCode, 0);
  }
}

TEST(DecodeResidencePermit, PassNumber) {
  // Eight characters leave one padding space in the nine-character field, and it is trimmed off.
  EXPECT_EQ(Decode(PermitRecord().Field(220, 18, u"H1234567"))->PassCheckID, u"H1234567");
  EXPECT_EQ(Decode(PermitRecord().Field(220, 18, u"  "))->PassCheckID, u"");
}

TEST(DecodeResidencePermit, IssueCount) {
  struct Case {
    std::u16string field;
    int32_t count;
  };
  // A lone u"7" is stored as a digit and a space and still counts as 7, while text without a
  // leading number gives 0.
  const Case cases[] = {{u"01", 1}, {u"12", 12}, {u"00", 0}, {u"", 0}, {u"x", 0}, {u"7", 7}};
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(PermitRecord().Field(238, 4, c.field))->IssuesNum, c.count);
  }
}

TEST(DecodeResidencePermit, SexCode) {
  auto record = Decode(PermitRecord().Field(30, 2, u"2"));
  EXPECT_EQ(record->PeopleSex, u"女");
  // SexCode does not repeat the card's digit: 2 is stored as 0.
  EXPECT_EQ(record->SexCode, 0);
}

}  // namespace
