/*
 * Checks TextRecordBuilder against records put together by hand in BlankRecord. Field positions
 * are not repeated here: AllSlots flattens kCardKindTable into kSlots, and the loops run through
 * those slots, so a new row in the table is tested without further work. Comparing the complete
 * record, not just the field, reveals a write that spills into a neighbour. Separate tests cover
 * surrogate pairs, fields a kind lacks, raw bytes and field names.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TextRecordBuilder.h"

namespace idmod::cardfixture {
namespace {

// Every field of every kind's layout, as the card-kind table gives it (the table's own test pins
// the layouts to the cards).
struct Slot {
  CardKind kind;
  TextField field;
  size_t offset;
  size_t chars;
};

std::vector<Slot> AllSlots() {
  std::vector<Slot> slots;
  for (const CardKindRules& rules : kCardKindTable) {
    for (const TextRecordRow& row : rules.textRecord) {
      // The table gives widths in bytes; a UTF-16 unit takes 2, hence the division.
      slots.push_back({rules.kind, row.field, row.offset, row.width / 2});
    }
  }
  return slots;
}

// Filled during static initialization, so it relies on kCardKindTable being initialized before it.
const std::vector<Slot> kSlots = AllSlots();

// Joins byte pairs, low byte first, into UTF-16 units. A surrogate pair counts as two, and offset
// + 2 * chars must stay inside the record.
std::u16string CharsAt(const std::vector<uint8_t>& record, size_t offset, size_t chars) {
  std::u16string text;
  for (size_t i = 0; i < chars; ++i) {
    text.push_back(static_cast<char16_t>(record[offset + 2 * i] | record[offset + 2 * i + 1] << 8));
  }
  return text;
}

// A value of n distinct characters that no other field holds.
std::u16string Letters(size_t n) {
  std::u16string text;
  // Starts over after Z, so Letters(30) ends in ABCD. Letters(n + 5) begins with Letters(n), which
  // the cutting test depends on.
  for (size_t i = 0; i < n; ++i) text.push_back(static_cast<char16_t>(u'A' + i % 26));
  return text;
}

// 128 UTF-16 spaces make 256 bytes. The kind letter replaces the low byte at 248, and the zero at
// 249 completes it as a character.
std::vector<uint8_t> BlankRecord(CardKind kind) {
  std::vector<uint8_t> record;
  for (size_t i = 0; i < 128; ++i) {
    record.push_back(' ');
    record.push_back(0);
  }
  if (kind == CardKind::kForeignOld) record[248] = 'I';
  if (kind == CardKind::kPermit) record[248] = 'J';
  if (kind == CardKind::kForeignNew) record[248] = 'Y';
  return record;
}

TEST(TextRecordBuilder, StartsBlankWithTheKindByte) {
  // The resident card has no kind letter; its unused tail holds spaces.
  for (CardKind kind :
       {CardKind::kResident, CardKind::kForeignOld, CardKind::kPermit, CardKind::kForeignNew}) {
    EXPECT_EQ(TextRecordBuilder(kind).Build(), BlankRecord(kind)) << static_cast<int>(kind);
  }
}

TEST(TextRecordBuilder, FullFieldLandsAtItsOffsetAndNowhereElse) {
  for (const Slot& s : kSlots) {
    TextRecordBuilder builder(s.kind);
    ASSERT_TRUE(builder.Set(s.field, Letters(s.chars))) << TextFieldName(s.field);
    std::vector<uint8_t> expected = BlankRecord(s.kind);
    const std::u16string letters = Letters(s.chars);
    // The letters are ASCII, so just the low bytes differ from the blank record; the high bytes
    // are zero already.
    for (size_t i = 0; i < s.chars; ++i)
      expected[s.offset + 2 * i] = static_cast<uint8_t>(letters[i]);
    EXPECT_EQ(builder.Build(), expected)
        << "kind " << static_cast<int>(s.kind) << " " << TextFieldName(s.field);
  }
}

TEST(TextRecordBuilder, ShortValuesArePaddedAndLongOnesCutToTheWidth) {
  for (const Slot& s : kSlots) {
    TextRecordBuilder shortValue(s.kind);
    shortValue.Set(s.field, Letters(s.chars));
    shortValue.Set(s.field, u"Z");  // overwrites the whole field
    // For a field of one character the padding is empty and the result is Z alone.
    std::u16string padded = u"Z" + std::u16string(s.chars - 1, u' ');
    EXPECT_EQ(CharsAt(shortValue.Build(), s.offset, s.chars), padded) << TextFieldName(s.field);

    TextRecordBuilder longValue(s.kind);
    // Five characters too many: they must be dropped, not written into the field that follows.
    longValue.Set(s.field, Letters(s.chars + 5));
    std::vector<uint8_t> expected = BlankRecord(s.kind);
    const std::u16string letters = Letters(s.chars);
    for (size_t i = 0; i < s.chars; ++i)
      expected[s.offset + 2 * i] = static_cast<uint8_t>(letters[i]);
    EXPECT_EQ(longValue.Build(), expected) << TextFieldName(s.field);
  }
}

TEST(TextRecordBuilder, WritesChineseAsUtf16LittleEndian) {
  TextRecordBuilder builder(CardKind::kResident);
  builder.Set(TextField::kPeopleName, u"陈思远");
  const std::vector<uint8_t> record = builder.Build();
  // U+9648, U+601D and U+8FDC with the low byte first, then the first padding space.
  const std::vector<uint8_t> expected = {0x48, 0x96, 0x1D, 0x60, 0xDC, 0x8F, ' ', 0};
  EXPECT_EQ(std::vector<uint8_t>(record.begin(), record.begin() + 8), expected);
}

TEST(TextRecordBuilder, CutNeverLeavesHalfASurrogatePair) {
  TextRecordBuilder builder(CardKind::kResident);
  // 14 characters, then U+20000 as a pair: the pair does not fit into the 15th character.
  builder.Set(TextField::kPeopleName, Letters(14) + u"\U00020000");
  // The pair would take units 15 and 16 of a 15-unit field. Keeping just its first half would
  // leave invalid UTF-16, so the whole pair goes and a space fills the gap.
  EXPECT_EQ(CharsAt(builder.Build(), 0, 15), Letters(14) + u" ");
  // 13 + 2 = 15, so here the pair fits exactly.
  builder.Set(TextField::kPeopleName, Letters(13) + u"\U00020000");
  EXPECT_EQ(CharsAt(builder.Build(), 0, 15), Letters(13) + u"\U00020000");
}

TEST(TextRecordBuilder, RefusesFieldsTheKindDoesNotHave) {
  const std::pair<CardKind, TextField> absent[] = {
      {CardKind::kResident, TextField::kPassCheckID},
      {CardKind::kResident, TextField::kNationalityCode},
      {CardKind::kPermit, TextField::kNationCode},
      {CardKind::kForeignOld, TextField::kIssuesNum},
      {CardKind::kForeignNew, TextField::kDepartment},
      {CardKind::kForeignNew, TextField::kPeopleAddress},
  };
  for (const auto& [kind, field] : absent) {
    TextRecordBuilder builder(kind);
    EXPECT_FALSE(builder.Set(field, u"X")) << TextFieldName(field);
    // A refused Set must leave the record as it was.
    EXPECT_EQ(builder.Build(), BlankRecord(kind));
  }
}

TEST(TextRecordBuilder, SetRawWritesExactBytesInsideTheRecordOnly) {
  TextRecordBuilder builder(CardKind::kResident);
  builder.Set(TextField::kPeopleName, u"ABCDE");
  // Byte 4 is the third character, so the C of ABCDE is replaced.
  ASSERT_TRUE(builder.SetRaw(4, {0x00, 0x00}));  // a U+0000 inside the name
  ASSERT_TRUE(builder.SetRaw(248, {'J'}));
  // 250 + 6 = 256, ending exactly at the end of the record; the same six bytes at 251 would end at
  // 257 and are refused below.
  ASSERT_TRUE(builder.SetRaw(250, {1, 2, 3, 4, 5, 6}));
  const std::vector<uint8_t> before = builder.Build();
  // The length is given because the string would otherwise end at the embedded zero.
  EXPECT_EQ(CharsAt(before, 0, 5), std::u16string(u"AB\0DE", 5));
  EXPECT_EQ(before[248], 'J');
  EXPECT_EQ(before[255], 6);
  EXPECT_FALSE(builder.SetRaw(251, {1, 2, 3, 4, 5, 6}));
  // Nothing would be written, yet the offset itself lies beyond the record.
  EXPECT_FALSE(builder.SetRaw(257, {}));
  EXPECT_EQ(builder.Build(), before);
}

TEST(TextRecordBuilder, FieldNamesRoundTrip) {
  for (const Slot& s : kSlots) {
    TextField field;
    ASSERT_TRUE(TextFieldFromName(TextFieldName(s.field), field));
    EXPECT_EQ(field, s.field);
  }
  TextField field;
  // Names are matched by exact case.
  EXPECT_FALSE(TextFieldFromName("peoplename", field));
  EXPECT_FALSE(TextFieldFromName("", field));
}

}  // namespace
}  // namespace idmod::cardfixture
