/*
 * Checks conversion between UTF-8, UTF-16 and wide text in both directions. Malformed input
 * becomes U+FFFD in the ordinary conversions, while Utf8ToUtf16Exact refuses it. Some wide-text
 * checks depend on the size of wchar_t, since wide text holds UTF-16 units at two bytes and code
 * points at four.
 */
#include "core/text/Utf8.h"

#include <gtest/gtest.h>

namespace idmod {
namespace {

// U+1F600, outside the BMP: a surrogate pair in UTF-16, four bytes in UTF-8.
const std::u16string kPairUtf16 = u"\xD83D\xDE00";
const std::string kPairUtf8 = "\xF0\x9F\x98\x80";
const std::string kReplacement = "\xEF\xBF\xBD";

TEST(Utf8, RoundTripsChineseAndCharactersOutsideTheBmp) {
  const std::u16string text = u"陈思远 " + kPairUtf16 + u" A";
  const std::string utf8 = "陈思远 " + kPairUtf8 + " A";
  EXPECT_EQ(Utf16ToUtf8(text), utf8);
  EXPECT_EQ(Utf8ToUtf16(utf8), text);
  EXPECT_EQ(WideToUtf8(Utf8ToWide(utf8)), utf8);
  EXPECT_EQ(Utf8ToWide(kPairUtf8).size(), sizeof(wchar_t) == 2 ? 2u : 1u);
}

TEST(Utf8, UnpairedSurrogatesBecomeReplacementCharacters) {
  struct Case {
    std::u16string utf16;
    std::string utf8;
  };
  // A high surrogate pairs only with a low one right after it: in D83D D83D DE00 the first is
  // replaced and the other two form U+1F600.
  const Case cases[] = {
      {u"\xD83D", kReplacement},
      {u"\xDE00", kReplacement},
      {u"a\xD83Dx", "a" + kReplacement + "x"},
      {u"\xDE00\xD83D", kReplacement + kReplacement},
      {u"\xD83D\xD83D\xDE00", kReplacement + kPairUtf8},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8);
    if (sizeof(wchar_t) == 2) {
      EXPECT_EQ(WideToUtf8(std::wstring(c.utf16.begin(), c.utf16.end())), c.utf8);
    }
  }
  // On Linux wide text holds code points: a lone surrogate there is as unpaired as in UTF-16.
  if (sizeof(wchar_t) == 4) {
    EXPECT_EQ(WideToUtf8(std::wstring(1, static_cast<wchar_t>(0xD800))), kReplacement);
    EXPECT_EQ(WideToUtf8(std::wstring(1, static_cast<wchar_t>(0x1F600))), kPairUtf8);
  }
}

TEST(Utf8, MalformedSequencesBecomeOneReplacementEach) {
  struct Case {
    std::string utf8;
    std::u16string utf16;
  };
  // Literals are split where a following letter such as b would be read as part of the hex escape.
  // A broken sequence gives one replacement for all its bytes, but two stray continuation bytes
  // give two.
  const Case cases[] = {
      {"a\xFF" "b", u"a\xFFFD" "b"},
      {"\xE4\xB8", u"\xFFFD"},
      {"\xC0\xAF" "x", u"\xFFFD" "x"},          // overlong
      {"\xED\xA0\x80", u"\xFFFD"},             // a surrogate's code
      {"\xF4\x90\x80\x80", u"\xFFFD"},         // past U+10FFFF
      {"\x80\x80" "a", u"\xFFFD\xFFFD" "a"},     // stray continuation bytes
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
    // Copying unit by unit works for either size of wchar_t because no expected text here has a
    // surrogate pair.
    EXPECT_EQ(Utf8ToWide(c.utf8), std::wstring(c.utf16.begin(), c.utf16.end())) << c.utf8;
    std::u16string exact = u"kept";
    EXPECT_FALSE(Utf8ToUtf16Exact(c.utf8, exact));
    EXPECT_EQ(exact, u"kept");
  }
}

TEST(Utf8, ExactConversionTakesValidText) {
  std::u16string out;
  ASSERT_TRUE(Utf8ToUtf16Exact("陈" + kPairUtf8, out));
  EXPECT_EQ(out, u"陈" + kPairUtf16);
  // Empty input is valid and must replace the text left by the call above.
  ASSERT_TRUE(Utf8ToUtf16Exact("", out));
  EXPECT_EQ(out, u"");
}

}  // namespace
}  // namespace idmod
