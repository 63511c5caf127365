// The 8-bit accessors of libidmod.so in the C locale, a host's locale until it sets one, and as
// the locale, the Charset option and the card change between calls.
#include <gtest/gtest.h>
#include <iconv.h>

#include <clocale>
#include <cstring>
#include <string>
#include <vector>

#include "LinuxLibraryFolder.h"

namespace idmod::test {
namespace {

bool EightBit(const LinuxLibraryFolder& folder, const char* name, std::string& text, int& size) {
  std::vector<char> buffer(IDMOD_BASE64_FACE_SIZE);
  size = IDMOD_BASE64_FACE_SIZE;
  if (folder.Export<int (*)(char*, int*)>(name)(buffer.data(), &size) != 1) return false;
  // Here a unit is one byte, so only the terminator is taken off. Assigning by length keeps a zero
  // byte inside the text, if there were one, instead of stopping at it.
  text.assign(buffer.data(), static_cast<size_t>(size - 1));
  return true;
}

// In the C locale the 8-bit text is ASCII: what it cannot represent becomes "?", as the Windows
// code page's default character.
TEST(AccessorsInTheCLocale, CharactersOutsideAsciiBecomeQuestionMarks) {
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  std::setlocale(LC_ALL, "C");
  LinuxLibraryFolder folder;
  folder.PutSampleCard("resident");
  folder.Load();
  ASSERT_EQ(IDMOD_FN(folder, RDK_InitComm)(1001), 1);
  ASSERT_EQ(IDMOD_FN(folder, RDK_Read_Content)(IDMOD_READ_MODE_NO_FILES), 1);
  std::string name;
  int size = 0;
  EXPECT_TRUE(EightBit(folder, "GetPeopleName", name, size));
  EXPECT_EQ(name, "???");
  // An identity number consists of ASCII characters, so it must come through the same conversion
  // unchanged. The size variable can be reused because EightBit sets it to the full capacity on
  // each call.
  std::string number;
  EXPECT_TRUE(EightBit(folder, "GetPeopleIDCode", number, size));
  EXPECT_EQ(number, SampleCardValue("resident", "PeopleIDCode"));
  std::setlocale(LC_ALL, previous.c_str());
}

std::string InCharset(const std::string& utf8, const char* charset) {
  iconv_t descriptor = iconv_open(charset, "UTF-8");
  if (descriptor == reinterpret_cast<iconv_t>(-1)) return std::string();
  std::string out(utf8.size() * 4, '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t left = utf8.size();
  char* to = out.data();
  size_t room = out.size();
  const size_t converted = iconv(descriptor, &in, &left, &to, &room);
  iconv_close(descriptor);
  if (converted == static_cast<size_t>(-1)) return std::string();
  out.resize(out.size() - room);
  return out;
}

struct LocaleScope {
  std::string previous = std::setlocale(LC_ALL, nullptr);
  ~LocaleScope() { std::setlocale(LC_ALL, previous.c_str()); }
};

int SetCharset(const LinuxLibraryFolder& folder, const std::u16string& value) {
  const std::u16string name = u"Charset";
  return IDMOD_FN(folder, Idmod_SetOption)(reinterpret_cast<const IDMOD_WCHAR*>(name.c_str()),
                                           reinterpret_cast<const IDMOD_WCHAR*>(value.c_str()));
}

// A field asked for again and again is converted once, and converted again whenever what it
// stands for changes: the host's locale, the Charset option, or the card.
TEST(AccessorsBetweenReads, TheNameFollowsTheLocaleTheCharsetAndTheCard) {
  LocaleScope restore;
  std::setlocale(LC_ALL, "C");
  LinuxLibraryFolder folder;
  folder.PutSampleCard("resident");
  folder.Load();
  ASSERT_EQ(IDMOD_FN(folder, RDK_InitComm)(1001), 1);
  ASSERT_EQ(IDMOD_FN(folder, RDK_Read_Content)(IDMOD_READ_MODE_NO_FILES), 1);
  const std::string resident = SampleCardValue("resident", "PeopleName");
  const std::string permit = SampleCardValue("permit-hk", "PeopleName");
  ASSERT_NE(resident, permit);
  struct Step {
    const char* what;
    const char* locale;
    const char16_t* charset;
    const char* card;
    std::string expected;
  } steps[] = {
      {"C locale", "C", nullptr, nullptr, std::string(3, '?')},
      {"the same again", nullptr, nullptr, nullptr, std::string(3, '?')},
      {"a UTF-8 locale", "zh_CN.UTF-8", nullptr, nullptr, resident},
      {"Charset=GBK", nullptr, u"GBK", nullptr, InCharset(resident, "GBK")},
      {"Charset back to the locale", nullptr, u"", nullptr, resident},
      {"the next card", nullptr, nullptr, "permit-hk", permit},
      {"the next card under GBK", nullptr, u"GBK", "resident", InCharset(resident, "GBK")},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.locale != nullptr && std::setlocale(LC_ALL, step.locale) == nullptr) {
      GTEST_SKIP() << "no locale " << step.locale;
    }
    if (step.charset != nullptr) {
      ASSERT_EQ(SetCharset(folder, step.charset), 1);
    }
    if (step.card != nullptr) {
      folder.PutSampleCard(step.card);
      ASSERT_EQ(IDMOD_FN(folder, RDK_Read_Content)(IDMOD_READ_MODE_NO_FILES), 1);
    }
    ASSERT_FALSE(step.expected.empty());
    for (int call = 0; call < 2; ++call) {
      std::string name;
      int size = 0;
      EXPECT_TRUE(EightBit(folder, "GetPeopleName", name, size));
      EXPECT_EQ(name, step.expected);
    }
  }
}

// ASCII text goes straight from the card's text into the buffer: a declared size one byte short
// of the text and its terminator still gets nothing.
TEST(AccessorsBetweenReads, AsciiTextTooLongForTheDeclaredSizeLeavesTheBufferAlone) {
  LinuxLibraryFolder folder;
  folder.PutSampleCard("resident");
  folder.Load();
  ASSERT_EQ(IDMOD_FN(folder, RDK_InitComm)(1001), 1);
  ASSERT_EQ(IDMOD_FN(folder, RDK_Read_Content)(IDMOD_READ_MODE_NO_FILES), 1);
  const std::string number = SampleCardValue("resident", "PeopleIDCode");
  for (const int declared :
       {0, static_cast<int>(number.size()), static_cast<int>(number.size()) + 1}) {
    SCOPED_TRACE(declared);
    std::vector<char> buffer(64, 'Z');
    int size = declared;
    const int delivered = IDMOD_FN(folder, GetPeopleIDCode)(buffer.data(), &size);
    if (declared > static_cast<int>(number.size())) {
      EXPECT_EQ(delivered, 1);
      EXPECT_EQ(size, declared);
      EXPECT_EQ(std::string(buffer.data()), number);
    } else {
      EXPECT_EQ(delivered, 0);
      EXPECT_EQ(size, declared);
      EXPECT_EQ(std::string(buffer.begin(), buffer.end()), std::string(64, 'Z'));
    }
  }
}

}  // namespace
}  // namespace idmod::test
