#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>
#include <string>
#include <utility>

#include "core/kinds/TextRecordDecoding.h"

namespace {

using idmod::CopyTextRecord;
using idmod::ExtractField;
using idmod::TextRecordBytes;

// A record of blank spaces with the text's characters, low byte first, from the byte offset on.
TextRecordBytes SpacesWith(std::initializer_list<std::pair<size_t, std::u16string>> texts) {
  TextRecordBytes record;
  for (size_t at = 0; at < record.size(); at += 2) {
    record[at] = ' ';
    record[at + 1] = 0;
  }
  // Texts are written in order over the spaces, so a later one wins where two overlap. Each
  // character is split low byte first: 0x6C49 is stored as 0x49, 0x6C.
  for (const auto& [offset, text] : texts) {
    for (size_t i = 0; i < text.size(); ++i) {
      record.at(offset + 2 * i) = static_cast<uint8_t>(text[i] & 0xFF);
      record.at(offset + 2 * i + 1) = static_cast<uint8_t>(text[i] >> 8);
    }
  }
  return record;
}

TEST(ExtractField, ReadsCharactersLowByteFirst) {
  TextRecordBytes record = SpacesWith({});
  record[10] = 0x49;
  record[11] = 0x6C;
  record[12] = 0x41;
  record[13] = 0x00;
  EXPECT_EQ(ExtractField(record, 10, 4), u"汉A");
}

TEST(ExtractField, FieldBoundsAndTerminators) {
  struct Case {
    const char* what;
    std::u16string stored;  // written at offset 20, 10 bytes wide, padded with spaces
    std::u16string extracted;
  };
  // Strings with an embedded zero are given an explicit length of 5, since a bare literal would
  // end at the zero.
  const Case cases[] = {
      {"full width, no padding", u"ABCDE", u"ABCDE"},
      {"padding spaces are kept", u"AB", u"AB   "},
      {"all spaces", u"", u"     "},
      {"zero in the middle cuts", std::u16string(u"AB\0DE", 5), u"AB"},
      {"zero first gives empty", std::u16string(u"\0BCDE", 5), u""},
  };
  for (const Case& c : cases) {
    // The field covers bytes 20 to 29 and "XY" starts right behind it at 30, so an extraction that
    // runs too far picks up a letter.
    const TextRecordBytes record = SpacesWith({{20, c.stored}, {30, u"XY"}});
    EXPECT_EQ(ExtractField(record, 20, 10), c.extracted) << c.what;
  }
}

TEST(ExtractField, AllZeroFieldIsEmpty) {
  const TextRecordBytes record = SpacesWith({{40, std::u16string(8, u'\0')}});
  EXPECT_EQ(ExtractField(record, 40, 16), u"");
}

// From offset 250 the 256-byte record has 6 bytes left, which is three characters, however wide
// the field claims to be. At 255 only half a character remains, so the result is empty.
TEST(ExtractField, FieldRunningPastTheRecordEndStopsThere) {
  const TextRecordBytes record = SpacesWith({{250, u"ABC"}});
  EXPECT_EQ(ExtractField(record, 250, 20), u"ABC");
  EXPECT_EQ(ExtractField(record, 256, 2), u"");
  EXPECT_EQ(ExtractField(record, 255, 2), u"");
}

// Only U+0020 is trimmed. A tab or an ideographic space (U+3000) stays and also shields the plain
// spaces before it.
TEST(TrimTrailingSpaces, RemovesOnlyTrailingPlainSpaces) {
  struct Case {
    std::u16string text;
    std::u16string trimmed;
  };
  const Case cases[] = {
      {u"abc  ", u"abc"},   {u"  abc", u"  abc"},
      {u" a b  ", u" a b"}, {u"地址\u3000\u3000", u"地址\u3000\u3000"},
      {u"abc\t", u"abc\t"}, {u"abc \u3000 ", u"abc \u3000"},
      {u"   ", u""},        {u"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(idmod::TrimTrailingSpaces(c.text), c.trimmed);
}

// Leading ASCII white space is skipped, one sign is accepted, and digits are read up to the first
// other character: "3a" gives 3, "+-1" gives 0. Values out of range stop at the limit, so
// 2147483648 becomes INT32_MAX instead of wrapping.
TEST(DecimalToInt32, StandardDecimalConversion) {
  struct Case {
    std::u16string text;
    int32_t value;
  };
  const Case cases[] = {
      {u"0", 0},
      {u"01", 1},
      {u"12", 12},
      {u"03", 3},
      {u" 7", 7},
      {u"\t\n\v\f\r9", 9},
      {u"-5", -5},
      {u"+3", 3},
      {u"3a", 3},
      {u"1 2", 1},
      {u"a", 0},
      {u"", 0},
      {u" ", 0},
      {u"-", 0},
      {u"+-1", 0},
      {u"\u30001", 0},
      {u"１", 0},
      {u"2147483647", INT32_MAX},
      {u"-2147483648", INT32_MIN},
      {u"2147483648", INT32_MAX},
      {u"-2147483649", INT32_MIN},
      {u"99999999999999999999999999", INT32_MAX},
      {u"-99999999999999999999999999", INT32_MIN},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(idmod::DecimalToInt32(c.text), c.value) << std::string(c.text.begin(), c.text.end());
  }
}

}  // namespace
