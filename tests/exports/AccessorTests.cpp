// Every text accessor in both forms: the U form delivers UTF-16 code units with the size in
// bytes, the 8-bit form the same text in the host's 8-bit character set, or in GBK when the
// Charset option says so. Then the blocks as the card carries them.
#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#endif

#include <string>
#include <vector>

#include "CardExports.h"
#include "ExportsHost.h"

namespace idmod::exports {
namespace {

bool Wide(const HostFolder& folder, const char* name, std::u16string& text, int& size) {
  std::vector<IDMOD_WCHAR> buffer(IDMOD_BASE64_FACE_SIZE_U / 2);
  size = IDMOD_BASE64_FACE_SIZE_U;
  if (folder.Export<int(IDMOD_CALL*)(IDMOD_WCHAR*, int*)>(name)(buffer.data(), &size) != 1) {
    return false;
  }
  text.assign(buffer.begin(), buffer.begin() + (size / 2 - 1));
  return true;
}

bool EightBit(const HostFolder& folder, const char* name, std::string& text, int& size) {
  std::vector<char> buffer(IDMOD_BASE64_FACE_SIZE);
  size = IDMOD_BASE64_FACE_SIZE;
  if (folder.Export<int(IDMOD_CALL*)(char*, int*)>(name)(buffer.data(), &size) != 1) return false;
  text.assign(buffer.data(), static_cast<size_t>(size - 1));
  return true;
}

class Accessors : public ::testing::TestWithParam<const char*> {};

TEST_P(Accessors, BothFormsDeliverTheFieldInTheHostsCharacterSetOrInGbk) {
  const bool gbk = std::string(GetParam()) == "GBK";
  HostCharacterSet characterSet;
  HostFolder folder;
  folder.PutSampleCard("resident");
  if (gbk) folder.WriteOptions("[Options]\nCharset=GBK\n");
  folder.Load();
  ASSERT_EQ(IDMOD_FN(folder, RDK_InitComm)(1001), 1);
  ASSERT_EQ(IDMOD_FN(folder, RDK_Read_Content)(IDMOD_READ_MODE_FULL), 1);
  for (const AccessorPair& pair : kTextAccessors) {
    SCOPED_TRACE(pair.wide);
    std::u16string wide;
    int wideSize = 0;
    ASSERT_TRUE(Wide(folder, pair.wide, wide, wideSize));
    EXPECT_EQ(wideSize, static_cast<int>(2 * (wide.size() + 1)));
    if (pair.sampleKey != nullptr) {
      EXPECT_EQ(Utf8(wide), SampleCardValue("resident", pair.sampleKey));
    }
    if (pair.eightBit == nullptr) continue;
    std::string bytes;
    int size = 0;
    ASSERT_TRUE(EightBit(folder, pair.eightBit, bytes, size));
    EXPECT_EQ(size, static_cast<int>(bytes.size() + 1));
    EXPECT_EQ(bytes, HostEightBit(wide, gbk));
  }
  int sexCode = -1;
  int sexSize = 4;
  EXPECT_EQ(IDMOD_FN(folder, GetSexCode)(&sexCode, &sexSize), 1);
  EXPECT_EQ(sexCode, 1);
  // The two names of the issue count are one entry point.
  EXPECT_EQ(folder.Symbol("GetIssuesNum"), folder.Symbol("GetIssuesNumU"));
}

INSTANTIATE_TEST_SUITE_P(Charsets, Accessors, ::testing::Values("locale", "GBK"));

// A field asked for again and again follows what it stands for between the calls: the Charset
// option and the next card.
TEST(Accessors, TheEightBitNameFollowsTheCharsetAndTheCardBetweenCalls) {
  HostCharacterSet characterSet;
  HostFolder folder;
  folder.PutSampleCard("resident");
  folder.Load();
  ASSERT_EQ(IDMOD_FN(folder, RDK_InitComm)(1001), 1);
  ASSERT_EQ(IDMOD_FN(folder, RDK_Read_Content)(IDMOD_READ_MODE_NO_FILES), 1);
  struct Step {
    const char* what;
    const char* charset;
    const char* card;
    bool gbk;
  } steps[] = {{"the host's character set", nullptr, nullptr, false},
               {"Charset=GBK", "GBK", nullptr, true},
               {"Charset back to the host's", "", nullptr, false},
               {"the next card", nullptr, "permit-hk", false},
               {"the next card under GBK", "GBK", "resident", true}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.charset != nullptr) {
      ASSERT_EQ(folder.SetOption("Charset", step.charset), 1);
    }
    if (step.card != nullptr) {
      folder.PutSampleCard(step.card);
      ASSERT_EQ(IDMOD_FN(folder, RDK_Read_Content)(IDMOD_READ_MODE_NO_FILES), 1);
    }
    std::u16string wide;
    int wideSize = 0;
    ASSERT_TRUE(Wide(folder, "GetPeopleNameU", wide, wideSize));
    for (int call = 0; call < 2; ++call) {
      std::string bytes;
      int size = 0;
      ASSERT_TRUE(EightBit(folder, "GetPeopleName", bytes, size));
      EXPECT_EQ(bytes, HostEightBit(wide, step.gbk));
    }
  }
}

#if defined(_WIN32)
// The 8-bit text is in the calling thread's code page, which its locale decides: a thread that
// takes another locale between two calls gets the field in that locale's code page.
TEST(Accessors, TheEightBitNameFollowsTheCallingThreadsLocale) {
  HostCharacterSet characterSet;
  HostFolder folder;
  folder.PutSampleCard("resident");
  folder.Load();
  ASSERT_EQ(IDMOD_FN(folder, RDK_InitComm)(1001), 1);
  ASSERT_EQ(IDMOD_FN(folder, RDK_Read_Content)(IDMOD_READ_MODE_NO_FILES), 1);
  std::u16string wide;
  int wideSize = 0;
  ASSERT_TRUE(Wide(folder, "GetPeopleNameU", wide, wideSize));
  const LCID previous = GetThreadLocale();
  struct Step {
    LCID locale;
    std::string expected;
  } steps[] = {{previous, HostEightBit(wide)},
               {MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT),
                std::string(wide.size(), '?')},
               {previous, HostEightBit(wide)}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.locale);
    ASSERT_TRUE(SetThreadLocale(step.locale));
    std::string bytes;
    int size = 0;
    EXPECT_TRUE(EightBit(folder, "GetPeopleName", bytes, size));
    EXPECT_EQ(bytes, step.expected);
  }
  SetThreadLocale(previous);
}
#endif

// The blocks as the card carries them: the compressed photo and fingerprint as the module
// delivered them, the photo as its bitmap file.
TEST(BlockAccessors, PhotoFingerprintAndCompressedPhotoAreTheCardsOwn) {
  HostFolder folder;
  folder.PutSampleCard("resident");
  folder.Load();
  ASSERT_EQ(IDMOD_FN(folder, RDK_InitComm)(1001), 1);
  ASSERT_EQ(IDMOD_FN(folder, RDK_Read_Content)(IDMOD_READ_MODE_RAW), 1);
  const std::vector<uint8_t> wlt = ReadFileBytes(folder.File("xp.wlt"));
  const std::vector<uint8_t> fingerprint = ReadFileBytes(folder.File("fp.dat"));
  using Block = int(IDMOD_CALL*)(unsigned char*, int*);
  struct Case {
    const char* name;
    size_t length;
    const std::vector<uint8_t>* expected;
  } cases[] = {{"GetWltData", IDMOD_WLT_SIZE, &wlt},
               {"GetFPDate", IDMOD_FP_SIZE, &fingerprint},
               {"GetBMPData", IDMOD_BMP_SIZE, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<unsigned char> buffer(IDMOD_BMP_SIZE, 0x5A);
    int size = IDMOD_BMP_SIZE;
    ASSERT_EQ(folder.Export<Block>(c.name)(buffer.data(), &size), 1);
    buffer.resize(c.length);
    if (c.expected != nullptr) {
      EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.end()), *c.expected);
    } else {
      EXPECT_EQ(size, IDMOD_BMP_SIZE);
      EXPECT_EQ(buffer[0], 'B');
      EXPECT_EQ(buffer[1], 'M');
    }
  }
}

TEST(Options, CharsetTakesGbkOrNothingElse) {
  HostFolder folder;
  folder.Load();
  EXPECT_EQ(folder.SetOption("Charset", "GBK"), 1);
  EXPECT_EQ(folder.SetOption("Charset", "gbk"), 1);
  EXPECT_EQ(folder.SetOption("Charset", ""), 1);
  EXPECT_EQ(folder.SetOption("Charset", "Big5"), 0);
  EXPECT_EQ(folder.SetOption("Charset", "UTF-7"), 0);
}

}  // namespace
}  // namespace idmod::exports
