/*
 * Runs the profile reader and writer over text held in memory. The two table tests feed the shared
 * cases to ProfileValue and ProfileSection; the others check line splitting, rewriting of entries
 * and sections, and decoding of bytes that begin with a byte order mark.
 */
#include "core/text/ProfileText.h"

#include <gtest/gtest.h>

#include "ProfileCases.h"

namespace idmod {
namespace {

using profilecases::SectionCases;
using profilecases::ValueCases;

TEST(ProfileText, ValuesAsTheWindowsProfileFunctionsGiveThem) {
  for (const auto& c : ValueCases()) {
    // No case expects this text, so a call that returns true without setting value fails the
    // comparison.
    std::string value = "unchanged";
    EXPECT_EQ(ProfileValue(c.file, c.section, c.key, value), c.found) << c.file;
    if (c.found) {
      EXPECT_EQ(value, c.value) << c.file;
    }
  }
}

TEST(ProfileText, SectionsAsTheWindowsProfileFunctionsGiveThem) {
  for (const auto& c : SectionCases()) {
    EXPECT_EQ(ProfileSection(c.file, c.section), c.entries) << c.file;
  }
}

TEST(ProfileText, LinesKeepTheirNumbersAndKinds) {
  const auto lines = ProfileLines("\xEF\xBB\xBF[S]\r\n; note\n\nKey = v\nbare\n");
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].kind, ProfileLine::Kind::Section);
  EXPECT_EQ(lines[0].name, "S");
  EXPECT_EQ(lines[1].kind, ProfileLine::Kind::Comment);
  EXPECT_EQ(lines[2].kind, ProfileLine::Kind::Blank);
  EXPECT_EQ(lines[3].kind, ProfileLine::Kind::Entry);
  EXPECT_EQ(lines[3].name, "Key");
  EXPECT_EQ(lines[3].value, "v");
  EXPECT_EQ(lines[3].number, 4u);
  EXPECT_FALSE(lines[4].hasValue);
}

// A null value removes the key and a null key removes the whole section. A new entry goes after
// the section's last one, ahead of the blank line before [Trace], and CRLF input comes out with
// LF.
TEST(ProfileText, WritesKeepEveryOtherLine) {
  struct Case {
    const char* text;
    const char* section;
    const char* key;
    const char* value;
    const char* written;
  };
  const Case cases[] = {
      {"", "Connection", "Port", "1001", "[Connection]\nPort=1001\n"},
      {"; mine\n[Connection]\nport=5\nOther=x\n", "connection", "Port", "1001",
       "; mine\n[Connection]\nPort=1001\nOther=x\n"},
      {"[Card]\nFile=a\n\n[Trace]\nFile=t\n", "Card", "Present", "0",
       "[Card]\nFile=a\nPresent=0\n\n[Trace]\nFile=t\n"},
      {"[Card]\r\nFile=a\r\nPresent=1\r\n", "Card", "Present", nullptr, "[Card]\nFile=a\n"},
      {"[Faults]\nHangIn=X\n[Card]\nFile=a\n", "Faults", nullptr, nullptr, "[Card]\nFile=a\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProfileTextWithEntry(c.text, c.section, c.key, c.value), c.written) << c.text;
  }
}

TEST(ProfileText, ByteOrderMarksNameTheEncoding) {
  std::string text;
  EXPECT_FALSE(ProfileTextFromMarkedBytes("[S]\nK=v\n", text));
  ASSERT_TRUE(ProfileTextFromMarkedBytes("\xEF\xBB\xBF[S]", text));
  EXPECT_EQ(text, "[S]");
  // The length is passed because a plain literal would end at its first zero byte. Bytes 48 96,
  // low byte first, are U+9648, which is E9 99 88 in UTF-8.
  ASSERT_TRUE(ProfileTextFromMarkedBytes(std::string("\xFF\xFE[\0S\0]\0\x48\x96", 10), text));
  EXPECT_EQ(text, "[S]\xE9\x99\x88");
  ASSERT_TRUE(ProfileTextFromMarkedBytes(std::string("\xFE\xFF\0K\x96\x48", 6), text));
  EXPECT_EQ(text, "K\xE9\x99\x88");
}

}  // namespace
}  // namespace idmod
