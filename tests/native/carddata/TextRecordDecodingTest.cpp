#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "CardTexts.h"
#include "core/kinds/CardKindTable.h"
#include "core/kinds/TextRecordDecoding.h"

namespace {

using idmod::CardKind;
using idmod::CardRecord;
using F = idmod::TextField;

// Makes text printable in failure messages: ASCII stays, and any other UTF-16 unit becomes a
// question mark. The result is for traces, not for comparison.
std::string Narrow(const std::u16string& text) {
  std::string narrow;
  for (char16_t c : text) narrow.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return narrow;
}

// One ordinary card of each kind, and every field its decoding gives; the fields a kind does not
// carry keep their reset values, and NewAppMsg, which the read fills before decoding, stays.
struct KindCard {
  CardKind kind;
  CardText text;
  // Writes the expected values into a record the caller has just reset, and touches only the
  // fields the kind fills. The lambdas below capture nothing, so they convert to this plain
  // function pointer.
  void (*expect)(CardRecord&);
};

const std::vector<KindCard>& OrdinaryCards() {
  // Built on the first call and kept until the program ends, so references to its cards stay valid
  // across tests.
  static const std::vector<KindCard> cards = {
      {CardKind::kResident,
       CardTextOf(CardKind::kResident, {{F::kPeopleName, u"张三"},
                                        {F::kSexCode, u"2"},
                                        {F::kNationCode, u"01"},
                                        {F::kPeopleBirthday, u"19900101"},
                                        {F::kPeopleAddress, u"北京市东城区东华门大街1号"},
                                        {F::kPeopleIDCode, u"11010119900101123X"},
                                        {F::kDepartment, u"北京市公安局东城分局"},
                                        {F::kStartDate, u"20100101"},
                                        {F::kEndDate, u"20200101"}}),
       [](CardRecord& r) {
         r.PeopleName = u"张三";
         // The card's 2 becomes 0 here, while the text comes from the card's own digit.
         r.SexCode = 0;
         r.PeopleSex = u"女";
         r.NationCode = 1;
         // Looked up from nation code 1; the card itself holds only the digits.
         r.PeopleNation = u"汉";
         r.PeopleBirthday = u"19900101";
         r.PeopleAddress = u"北京市东城区东华门大街1号";
         r.PeopleIDCode = u"11010119900101123X";
         r.Department = u"北京市公安局东城分局";
         r.StartDate = u"20100101";
         r.EndDate = u"20200101";
       }},
      {CardKind::kForeignOld,
       CardTextOf(CardKind::kForeignOld, {{F::kPeopleName, u"SMITH JOHN"},
                                          {F::kSexCode, u"1"},
                                          {F::kPeopleIDCode, u"CAN110079010112"},
                                          {F::kNationalityCode, u"CAN"},
                                          {F::kChineseName, u"史密斯"},
                                          {F::kStartDate, u"20150101"},
                                          {F::kEndDate, u"20250101"},
                                          {F::kPeopleBirthday, u"19790101"},
                                          {F::kCertVersion, u"01"},
                                          {F::kDepartment, u"1100"}}),
       [](CardRecord& r) {
         r.PeopleName = u"SMITH JOHN";
         r.SexCode = 1;
         r.PeopleSex = u"男";
         r.PeopleIDCode = u"CAN110079010112";
         r.NationalityCode = u"CAN";
         // Derived from the nationality code CAN. NationCode is not set, because this kind gives a
         // country code in letters and no nation number.
         r.PeopleNation = u"加拿大";
         r.ChineseName = u"史密斯";
         r.StartDate = u"20150101";
         r.EndDate = u"20250101";
         r.PeopleBirthday = u"19790101";
         r.CertVersion = u"01";
         // All four characters of the field are used, so this value cannot show whether padding is
         // kept; the later table of trailing spaces does that.
         r.Department = u"1100";
       }},
      {CardKind::kPermit,
       CardTextOf(CardKind::kPermit, {{F::kPeopleName, u"陈大文"},
                                      {F::kSexCode, u"1"},
                                      {F::kPeopleBirthday, u"19800808"},
                                      {F::kPeopleAddress, u"广东省深圳市福田区"},
                                      {F::kPeopleIDCode, u"810000198008080012"},
                                      {F::kDepartment, u"深圳市公安局"},
                                      {F::kStartDate, u"20180901"},
                                      {F::kEndDate, u"20230901"},
                                      {F::kPassCheckID, u"H12345678"},
                                      {F::kIssuesNum, u"02"}}),
       [](CardRecord& r) {
         r.PeopleName = u"陈大文";
         r.SexCode = 1;
         r.PeopleSex = u"男";
         r.PeopleBirthday = u"19800808";
         r.PeopleAddress = u"广东省深圳市福田区";
         r.PeopleIDCode = u"810000198008080012";
         r.Department = u"深圳市公安局";
         r.StartDate = u"20180901";
         r.EndDate = u"20230901";
         r.PassCheckID = u"H12345678";
         // No nation is expected for a permit, so PeopleNation and NationCode must stay at their
         // reset values.
         r.IssuesNum = 2;
       }},
      {CardKind::kForeignNew,
       CardTextOf(CardKind::kForeignNew, {{F::kChineseName, u"玛丽"},
                                          {F::kSexCode, u"2"},
                                          {F::kIssuesNum, u"03"},
                                          {F::kPeopleBirthday, u"19850315"},
                                          {F::kPeopleName, u"BROWN"},
                                          {F::kPeopleIDCode, u"911840198503150023"},
                                          {F::kStartDate, u"20230601"},
                                          {F::kEndDate, u"20330601"},
                                          {F::kStandbyEName, u"MARY ANNE"},
                                          {F::kNationalityCode, u"usa"},
                                          {F::kOldIDCardNumber, u"123"}}),
       [](CardRecord& r) {
         r.ChineseName = u"玛丽";
         r.SexCode = 0;
         r.PeopleSex = u"女";
         r.IssuesNum = 3;
         r.PeopleBirthday = u"19850315";
         // The English name keeps its padding, unlike the other texts of this card: five letters
         // and 30 spaces fill the 35-character field.
         r.PeopleName = u"BROWN" + std::u16string(30, u' ');
         r.PeopleIDCode = u"911840198503150023";
         r.StartDate = u"20230601";
         r.EndDate = u"20330601";
         // The English name's continuation is a field of its own and loses its padding, though the
         // name above keeps it.
         r.StandbyEName = u"MARY ANNE";
         r.NationalityCode = u"usa";
         // The lookup ignores case, so usa finds the country while NationalityCode keeps the small
         // letters.
         r.PeopleNation = u"美国";
         r.OldIDCardNumber = u"123";
       }},
  };
  return cards;
}

// Hands out the shared card as a const reference, so a test that needs a change works on what With
// returns and the next test still finds the card unaltered.
const CardText& OrdinaryCard(CardKind kind) {
  for (const KindCard& card : OrdinaryCards()) {
    if (card.kind == kind) return card.text;
  }
  // ADD_FAILURE marks the test as failed but does not leave the function, so a card must still be
  // returned. It is static because the caller receives a reference.
  ADD_FAILURE() << "no ordinary card of kind " << static_cast<int>(kind);
  static const CardText none(kind);
  return none;
}

// Kept by hand: a further kind has to be added both here and to the table of ordinary cards, or
// the tests that loop over them pass it by.
const CardKind kAllKinds[] = {CardKind::kResident, CardKind::kForeignOld, CardKind::kPermit,
                              CardKind::kForeignNew};

TEST(DecodeTextRecord, FillsTheKindsFieldsAndLeavesTheOthers) {
  for (const KindCard& card : OrdinaryCards()) {
    SCOPED_TRACE(static_cast<int>(card.kind));
    auto actual = FreshRecord();
    // Set on both records, so the comparison fails if decoding clears or replaces it.
    actual->NewAppMsg = u"迁入地址";
    idmod::DecodeTextRecord(*actual, card.text.Bytes().data(), card.kind);

    auto expected = FreshRecord();
    expected->NewAppMsg = u"迁入地址";
    // Starting from a fresh record and adding only the kind's own values makes the reset values of
    // the other fields part of the expectation.
    card.expect(*expected);
    ExpectSameFields(*actual, *expected);
  }
}

TEST(DecodeTextRecord, ValuesThatAreNoKindFillNothing) {
  const CardText& card = OrdinaryCard(CardKind::kResident);
  // The bytes are those of a good resident card, so the kind value is the only reason for nothing
  // to be filled. Comparing with a second fresh record covers every field, not just a few.
  for (int value : {-1, 4, 89}) {
    auto record = FreshRecord();
    idmod::DecodeTextRecord(*record, card.Bytes().data(), static_cast<CardKind>(value));
    ExpectSameFields(*record, *FreshRecord());
  }
}

TEST(DecodeTextRecord, DecodesFromTheRecordsOwnTextRecord) {
  const CardText& card = OrdinaryCard(CardKind::kResident);
  auto record = FreshRecord();
  // The source bytes now lie inside the record being written. Decoding must leave them alone until
  // the last field has been read; the name and the end date stand for the early and the late
  // fields.
  std::copy(card.Bytes().begin(), card.Bytes().end(), record->TextRecord);
  idmod::DecodeTextRecord(*record, record->TextRecord, CardKind::kResident);
  EXPECT_EQ(record->PeopleName, u"张三");
  EXPECT_EQ(record->EndDate, u"20200101");
}

// Every kind's sex code goes through the one sex table; the old foreign card's, taken untrimmed,
// gives the same for a space.
TEST(DecodeTextRecord, SexCodeOfEveryKind) {
  struct Case {
    std::u16string field;
    std::u16string sex;
    int32_t sexCode;
  };
  // A letter counts as unknown, just like u"0" or a space, while the unlisted digit 5 has a text
  // of its own. Only u"2" stores 0.
  const Case cases[] = {
      {u"2", u"女", 0},   {u"1", u"男", 1},   {u"9", u"未说明", 1}, {u"0", u"未知", 1},
      {u"A", u"未知", 1}, {u"M", u"未知", 1}, {u" ", u"未知", 1},   {u"5", u"不详", 1},
  };
  for (CardKind kind : kAllKinds) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(kind) << ", sex code '"
                                      << Narrow(c.field) << "'");
      // One digit changes on an otherwise ordinary card, so the kinds differ only in where and how
      // they hold the sex code.
      auto record = Decoded(With(OrdinaryCard(kind), F::kSexCode, c.field));
      EXPECT_EQ(record->PeopleSex, c.sex);
      EXPECT_EQ(record->SexCode, c.sexCode);
    }
  }
}

TEST(DecodeTextRecord, NationCodeOfTheResidentCard) {
  struct Case {
    std::u16string field;
    int32_t code;
    std::u16string nation;
  };
  // Codes without a name of their own, such as 57 and 99, keep their number and only the name
  // falls back to 其他. Input that is no number, blank or u"x1", gives 0 and the same name.
  const Case cases[] = {
      {u"01", 1, u"汉"},    {u"98", 98, u"外国血统中国籍人士"},
      {u"57", 57, u"其他"}, {u"00", 0, u"其他"},
      {u"99", 99, u"其他"}, {u"81", 81, u"穿青人"},
      {u"1", 1, u"汉"},     {u" 3", 3, u"回"},
      {u"  ", 0, u"其他"},  {u"-1", -1, u"其他"},
      {u"x1", 0, u"其他"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.field));
    auto record = Decoded(With(OrdinaryCard(CardKind::kResident), F::kNationCode, c.field));
    EXPECT_EQ(record->NationCode, c.code);
    EXPECT_EQ(record->PeopleNation, c.nation);
  }
}

// The permit's issue count and the new foreign card's count field.
TEST(DecodeTextRecord, CountFields) {
  struct Case {
    std::u16string field;
    int32_t count;
  };
  // The digits are read as decimal, so u"A1" gives 0 at its first letter. A minus sign is honoured
  // and the result is not held at zero: u"-1" gives -1.
  const Case cases[] = {{u"01", 1}, {u"03", 3}, {u"12", 12}, {u"7", 7},  {u"00", 0},
                        {u"", 0},   {u"x", 0},  {u"A1", 0},  {u"-1", -1}};
  for (CardKind kind : {CardKind::kPermit, CardKind::kForeignNew}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message()
                   << "kind " << static_cast<int>(kind) << ", count '" << Narrow(c.field) << "'");
      EXPECT_EQ(Decoded(With(OrdinaryCard(kind), F::kIssuesNum, c.field))->IssuesNum, c.count);
    }
  }
}

TEST(DecodeTextRecord, NationalityKeepsTheCardsLettersAndLooksUpIgnoringCase) {
  struct Case {
    std::u16string field;
    std::u16string nation;
  };
  // A code that is not found gives an empty nation, which differs from the single space of a reset
  // record. u"CH " shows that two letters and a space do not match a longer code that begins with
  // them.
  const Case cases[] = {
      {u"CAN", u"加拿大"},   {u"can", u"加拿大"},
      {u"cAn", u"加拿大"},   {u"HKG", u"中国香港（香港特别行政区）"},
      {u"srb", u"塞尔维亚"}, {u"ROM", u"罗马尼亚"},
      {u"ZZZ", u""},         {u"CH ", u""},
      {u"   ", u""},
  };
  for (CardKind kind : {CardKind::kForeignOld, CardKind::kForeignNew}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message()
                   << "kind " << static_cast<int>(kind) << ", code '" << Narrow(c.field) << "'");
      auto record = Decoded(With(OrdinaryCard(kind), F::kNationalityCode, c.field));
      // The code comes back with its case and its spaces, even when it is blank. Only the lookup
      // treats letters alike, not the stored value.
      EXPECT_EQ(record->NationalityCode, c.field);
      EXPECT_EQ(record->PeopleNation, c.nation);
    }
  }
}

// Full fields are stored whole; the padding of a shorter value goes or stays as the kind takes
// the field, trimmed or as the card holds it.
TEST(DecodeTextRecord, FullFieldsAndTrailingSpaces) {
  // 26 letters, a space, 26 letters, a space and 6 letters make 60, the full width of the old
  // card's English name.
  const std::u16string sixty = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ ABCDEFGHIJKLMNOPQRSTUVWXYZ ABCDEF";
  // A shorter text would be padded on the card and would no longer test a full field, so the test
  // stops here if the length is off.
  ASSERT_EQ(sixty.size(), 60u);
  struct Case {
    const char* what;
    CardKind kind;
    F field;
    std::u16string value;
    // Points to the member of the record where the value is expected, since a card field and a
    // record member are named separately.
    std::u16string CardRecord::*member;
    std::u16string stored;
  };
  // Rows with spaces in the stored text show fields taken as the card holds them: u"1" becomes u"1
  // " in a two-character field, u"11" fills four, and LEE with 32 spaces fills 35. The others lose
  // their padding, and a blank one becomes empty.
  const Case cases[] = {
      {"resident name of 15 characters", CardKind::kResident, F::kPeopleName,
       u"欧阳娜娜娜娜娜娜娜娜娜娜娜娜娜", &CardRecord::PeopleName,
       u"欧阳娜娜娜娜娜娜娜娜娜娜娜娜娜"},
      {"resident name and spaces", CardKind::kResident, F::kPeopleName, u"李四  ",
       &CardRecord::PeopleName, u"李四"},
      {"old card English name of 60", CardKind::kForeignOld, F::kPeopleName, sixty,
       &CardRecord::PeopleName, sixty},
      {"old card version", CardKind::kForeignOld, F::kCertVersion, u"1", &CardRecord::CertVersion,
       u"1 "},
      {"old card authority code", CardKind::kForeignOld, F::kDepartment, u"11",
       &CardRecord::Department, u"11  "},
      {"old card nationality code", CardKind::kForeignOld, F::kNationalityCode, u"CA",
       &CardRecord::NationalityCode, u"CA "},
      {"new card English name", CardKind::kForeignNew, F::kPeopleName, u"LEE",
       &CardRecord::PeopleName, u"LEE" + std::u16string(32, u' ')},
      {"new card blank continuation", CardKind::kForeignNew, F::kStandbyEName, u"",
       &CardRecord::StandbyEName, u""},
      {"new card old-card number", CardKind::kForeignNew, F::kOldIDCardNumber, u"1",
       &CardRecord::OldIDCardNumber, u"1"},
      {"permit pass number of 9", CardKind::kPermit, F::kPassCheckID, u"H12345678",
       &CardRecord::PassCheckID, u"H12345678"},
      {"permit pass number of 8", CardKind::kPermit, F::kPassCheckID, u"H1234567",
       &CardRecord::PassCheckID, u"H1234567"},
      {"permit blank pass number", CardKind::kPermit, F::kPassCheckID, u"  ",
       &CardRecord::PassCheckID, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto record = Decoded(With(OrdinaryCard(c.kind), c.field, c.value));
    // The record is dereferenced first because unique_ptr has no operator for member pointers.
    EXPECT_EQ((*record).*c.member, c.stored);
  }
}

TEST(DecodeTextRecord, FullWidthNameStaysClearOfTheSexCode) {
  auto record =
      Decoded(CardTextOf(CardKind::kResident, {{F::kPeopleName, u"欧阳娜娜娜娜娜娜娜娜娜娜娜娜娜"},
                                               {F::kSexCode, u"1"}}));
  EXPECT_EQ(record->PeopleName, u"欧阳娜娜娜娜娜娜娜娜娜娜娜娜娜");
  EXPECT_EQ(record->PeopleSex, u"男");
}

TEST(DecodeTextRecord, TrimmingKeepsLeadingInnerAndWideSpaces) {
  auto record =
      Decoded(CardTextOf(CardKind::kResident, {{F::kPeopleName, u" 李 四"},
                                               {F::kPeopleAddress, u"上海市黄浦区\u3000\u3000"},
                                               {F::kDepartment, u"某市\t公安局\t"}}));
  EXPECT_EQ(record->PeopleName, u" 李 四");
  EXPECT_EQ(record->PeopleAddress, u"上海市黄浦区\u3000\u3000");
  EXPECT_EQ(record->Department, u"某市\t公安局\t");
}

TEST(DecodeTextRecord, ZeroInsideAFieldCutsIt) {
  auto record = Decoded(With(OrdinaryCard(CardKind::kResident), F::kPeopleAddress,
                             std::u16string(u"北京市\0东城区", 7)));
  EXPECT_EQ(record->PeopleAddress, u"北京市");
  // The cut stays within its field; the number that follows the address is read from its own
  // place.
  EXPECT_EQ(record->PeopleIDCode, u"11010119900101123X");
}

TEST(DecodeTextRecord, BlankAndZeroResidentCards) {
  // No field is set on this card. Texts come out empty, but sex and nation still get their
  // fallback texts, because those are looked up from a code and not copied.
  auto record = Decoded(CardText(CardKind::kResident));
  EXPECT_EQ(record->PeopleName, u"");
  EXPECT_EQ(record->PeopleAddress, u"");
  EXPECT_EQ(record->PeopleSex, u"未知");
  EXPECT_EQ(record->SexCode, 1);
  EXPECT_EQ(record->NationCode, 0);
  EXPECT_EQ(record->PeopleNation, u"其他");

  CardText zeros(CardKind::kResident);
  // Blank and zero cards give the same results, so a write that failed would go unnoticed below;
  // the check makes sure the zeros are really in place.
  ASSERT_TRUE(zeros.SetRaw(0, std::vector<uint8_t>(idmod::kTextRecordSize, 0x00)));
  record = Decoded(zeros);
  EXPECT_EQ(record->PeopleName, u"");
  EXPECT_EQ(record->PeopleBirthday, u"");
  EXPECT_EQ(record->PeopleSex, u"未知");
  EXPECT_EQ(record->NationCode, 0);
  EXPECT_EQ(record->PeopleNation, u"其他");
}

// Writes the filler's characters, repeated from the start of each run, into every character of
// the record that no row of the kind covers, the kind byte's character aside.
CardText WithUnreadCharacters(CardText text, const std::u16string& filler) {
  const idmod::CardKindRules* rules = idmod::RulesOf(text.Kind());
  // One flag for each byte of the record, set where some row of the kind reads it.
  std::vector<bool> read(idmod::kTextRecordSize, false);
  for (const idmod::TextRecordRow& row : rules->textRecord) {
    std::fill(read.begin() + row.offset, read.begin() + row.offset + row.width, true);
  }
  size_t inRun = 0;
  // Steps by two bytes, one UTF-16 character, and looks at the flag of the low byte only. That
  // relies on rows starting at even offsets and covering whole characters.
  for (size_t at = 0; at < read.size(); at += 2) {
    if (read[at] || at == idmod::kKindByteOffset) {
      // Restarting at each gap makes the filler look like a value written there: u"98" puts 9 and
      // 8 into the permit's four nation bytes, which a decoder reading them by mistake would take
      // for a real code.
      inRun = 0;
      continue;
    }
    // The remainder repeats the filler over a longer gap, so the filler must have at least one
    // character.
    const char16_t c = filler[inRun++ % filler.size()];
    // Low byte first, the order in which the card stores its characters.
    EXPECT_TRUE(text.SetRaw(at, {static_cast<uint8_t>(c & 0xFF), static_cast<uint8_t>(c >> 8)}));
  }
  return text;
}

// The permit's nation bytes, the new card's 30 bytes at 158 and every card's tail hold nothing
// the kind shows: whatever they hold, the same fields come out.
TEST(DecodeTextRecord, BytesNoRowCoversChangeNoField) {
  // The zero is built by count because a literal holding only a zero would give an empty string.
  // The mix covers digits that read as codes, Chinese text and units whose two bytes are both
  // non-zero.
  const std::u16string fillers[] = {u"01",     u"98",     u"汉族",   std::u16string(1, u'\0'),
                                    u"\u2020", u"\u4141", u"\uFFFF", u"ZZ"};
  for (const KindCard& card : OrdinaryCards()) {
    // One expectation serves all fillers of a card, since none of them may change a field.
    auto expected = FreshRecord();
    card.expect(*expected);
    for (const std::u16string& filler : fillers) {
      SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(card.kind) << ", filler "
                                      << static_cast<int>(filler[0]));
      const CardText text = WithUnreadCharacters(card.text, filler);
      // Makes sure the filler changed something. With equal bytes the comparison below would pass
      // without testing anything.
      ASSERT_NE(text.Bytes(), card.text.Bytes());
      ExpectSameFields(*Decoded(text), *expected);
    }
  }
}

}  // namespace
