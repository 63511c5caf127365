#include <gtest/gtest.h>

#include <climits>

#include "TextRecordBuilder.h"
#include "carddata/FieldExtraction.h"
#include "carddata/NumberConversion.h"
#include "carddata/SexTable.h"

namespace {

using idmod::CopyTextRecord;
using idmod::ExtractField;
using idmod::TextRecordBytes;

TextRecordBytes Bytes(const TextRecordBuilder& builder) { return CopyTextRecord(builder.data()); }

TEST(ExtractField, ReadsCharactersLowByteFirst) {
  TextRecordBuilder record;
  record.Byte(10, 0x49).Byte(11, 0x6C).Byte(12, 0x41).Byte(13, 0x00);
  EXPECT_EQ(ExtractField(Bytes(record), 10, 4), u"汉A");
}

TEST(ExtractField, FieldBoundsAndTerminators) {
  struct Case {
    const char* what;
    std::u16string stored;  // written at offset 20, 10 bytes wide, padded with spaces
    std::u16string extracted;
  };
  const Case cases[] = {
      {"full width, no padding", u"ABCDE", u"ABCDE"},
      {"padding spaces are kept", u"AB", u"AB   "},
      {"all spaces", u"", u"     "},
      {"zero in the middle cuts", std::u16string(u"AB\0DE", 5), u"AB"},
      {"zero first gives empty", std::u16string(u"\0BCDE", 5), u""},
  };
  for (const Case& c : cases) {
    TextRecordBuilder record;
    record.Field(20, 10, c.stored).Field(30, 4, u"XY");
    EXPECT_EQ(ExtractField(Bytes(record), 20, 10), c.extracted) << c.what;
  }
}

TEST(ExtractField, AllZeroFieldIsEmpty) {
  TextRecordBuilder record;
  record.Fill(40, 16, 0x00);
  EXPECT_EQ(ExtractField(Bytes(record), 40, 16), u"");
}

TEST(ExtractField, FieldRunningPastTheRecordEndStopsThere) {
  TextRecordBuilder record;
  record.Field(250, 6, u"ABC");
  EXPECT_EQ(ExtractField(Bytes(record), 250, 20), u"ABC");
  EXPECT_EQ(ExtractField(Bytes(record), 256, 2), u"");
  EXPECT_EQ(ExtractField(Bytes(record), 255, 2), u"");
}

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

TEST(SexTable, EveryRow) {
  struct Case {
    int32_t code;
    std::u16string sex;
    int32_t sexCode;
  };
  const Case cases[] = {
      {0, u"未知", 1},         {1, u"男", 1},           {2, u"女", 0},    {9, u"未说明", 1},
      {5, u"不详", 1},         {3, u"不详", 1},         {-1, u"不详", 1}, {-2, u"不详", 1},
      {INT32_MIN, u"不详", 1}, {INT32_MAX, u"不详", 1},
  };
  for (const Case& c : cases) {
    const idmod::SexEntry entry = idmod::SexFromCode(c.code);
    EXPECT_EQ(entry.PeopleSex, c.sex) << c.code;
    EXPECT_EQ(entry.SexCode, c.sexCode) << c.code;
  }
}

}  // namespace
