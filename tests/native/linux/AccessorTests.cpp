// Every text accessor of libidmod.so in both forms: the U form delivers UTF-16 code units with the
// size in bytes, the 8-bit form the same text in the locale's character set, or in GBK when the
// Charset option says so.
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "LinuxLibraryFolder.h"

namespace idmod::test {
namespace {

// One row per text field, naming the exports that deliver it. A null sampleKey means that the
// value is not compared with the card's description.
struct AccessorPair {
  const char* eightBit;  // null: the field has no 8-bit form
  const char* wide;
  const char* sampleKey;  // the field's value in the sample card's description, or null
};

const AccessorPair kAccessors[] = {
    {"GetPeopleName", "GetPeopleNameU", "PeopleName"},
    {"GetPeopleSex", "GetPeopleSexU", nullptr},
    {"GetPeopleNation", "GetPeopleNationU", nullptr},
    {"GetPeopleBirthday", "GetPeopleBirthdayU", "PeopleBirthday"},
    {"GetPeopleAddress", "GetPeopleAddressU", "PeopleAddress"},
    {"GetPeopleIDCode", "GetPeopleIDCodeU", "PeopleIDCode"},
    {"GetDepartment", "GetDepartmentU", "Department"},
    {"GetStartDate", "GetStartDateU", "StartDate"},
    {"GetEndDate", "GetEndDateU", "EndDate"},
    {"GetNationCode", "GetNationCodeU", nullptr},
    {"GetPeopleChineseName", "GetPeopleChineseNameU", nullptr},
    {"GetPeopleCertVersion", "GetPeopleCertVersionU", nullptr},
    {"GetNewAppMsg", "GetNewAppMsgU", "AppendedAddress"},
    {"GetCertType", "GetCertTypeU", nullptr},
    {"GetPassCheckID", "GetPassCheckIDU", nullptr},
    {"GetOldIDCardNumber", "GetOldIDCardNumberU", nullptr},
    {"GetStandbyEName", "GetStandbyENameU", nullptr},
    {"Getbase64BMPData", "Getbase64BMPDataU", nullptr},
    {"Getbase64JpgData", "Getbase64JpgDataU", nullptr},
    {"Getbase64backBMPData", "Getbase64backBMPDataU", nullptr},
    {nullptr, "Getbase64FrontBMPDataU", nullptr},
};

// Calls a U accessor with the largest buffer used here and returns false, with the text unchanged,
// unless the export returns 1.
bool Wide(const LinuxLibraryFolder& folder, const char* name, std::u16string& text, int& size) {
  std::vector<IDMOD_WCHAR> buffer(IDMOD_BASE64_FACE_SIZE_U / 2);
  // The constant counts bytes and the vector counts two-byte units, hence the division by 2.
  size = IDMOD_BASE64_FACE_SIZE_U;
  if (folder.Export<int (*)(IDMOD_WCHAR*, int*)>(name)(buffer.data(), &size) != 1) return false;
  // The returned size is in bytes and includes the terminator: for two characters it is 6, and 6 /
  // 2 - 1 = 2 units are kept.
  text.assign(buffer.begin(), buffer.begin() + (size / 2 - 1));
  return true;
}

bool EightBit(const LinuxLibraryFolder& folder, const char* name, std::string& text, int& size) {
  std::vector<char> buffer(IDMOD_BASE64_FACE_SIZE);
  size = IDMOD_BASE64_FACE_SIZE;
  if (folder.Export<int (*)(char*, int*)>(name)(buffer.data(), &size) != 1) return false;
  // Here a unit is one byte, so only the terminator is taken off. Assigning by length keeps a zero
  // byte inside the text, if there were one, instead of stopping at it.
  text.assign(buffer.data(), static_cast<size_t>(size - 1));
  return true;
}

// The locale belongs to the whole process, so the fixture saves it before each test and restores
// it afterwards, also when an ASSERT ends the test body early.
class Accessors : public ::testing::TestWithParam<const char*> {
 protected:
  // Passing null asks for the current locale without changing it. The name is copied because a
  // later setlocale call may overwrite the string it returned.
  void SetUp() override { previous_ = std::setlocale(LC_ALL, nullptr); }
  void TearDown() override { std::setlocale(LC_ALL, previous_.c_str()); }
  std::string previous_;
};

TEST_P(Accessors, BothFormsDeliverTheFieldInTheLocalesCharacterSetOrInGbk) {
  const std::string charset = GetParam();
  // The locale is set before the library is loaded and read from, and the assertion stops the test
  // where C.UTF-8 is not installed, since the expected bytes depend on it.
  ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
  LinuxLibraryFolder folder;
  folder.PutSampleCard("resident");
  // The options file is written before Load, so it already lies in the folder when the library
  // comes up. The "locale" parameter writes no file and leaves the default in force.
  if (charset == "GBK") folder.WriteOptions("[Options]\nCharset=GBK\n");
  folder.Load();
  ASSERT_EQ(IDMOD_FN(folder, RDK_InitComm)(1001), 1);
  ASSERT_EQ(IDMOD_FN(folder, RDK_Read_Content)(IDMOD_READ_MODE_FULL), 1);
  for (const AccessorPair& pair : kAccessors) {
    SCOPED_TRACE(pair.wide);
    std::u16string wide;
    int wideSize = 0;
    ASSERT_TRUE(Wide(folder, pair.wide, wide, wideSize));
    // Halving drops an odd byte, so an odd size fails here: 7 would give 2 characters and an
    // expected size of 6.
    EXPECT_EQ(wideSize, static_cast<int>(2 * (wide.size() + 1)));
    if (pair.sampleKey != nullptr) {
      EXPECT_EQ(Utf8(wide), SampleCardValue("resident", pair.sampleKey));
    }
    if (pair.eightBit == nullptr) continue;
    std::string bytes;
    int size = 0;
    ASSERT_TRUE(EightBit(folder, pair.eightBit, bytes, size));
    EXPECT_EQ(size, static_cast<int>(bytes.size() + 1));
    // The 8-bit text is derived from the wide one, so fields without a sample key are still
    // checked for agreement between their two forms.
    const std::string expected = charset == "GBK" ? Recode(Utf8(wide), "GBK") : Utf8(wide);
    EXPECT_EQ(bytes, expected);
  }
  // Starts at a value other than the expected 1, so the check below passes only if the call stores
  // the code. The size is that of the int in bytes.
  int sexCode = -1;
  int sexSize = 4;
  EXPECT_EQ(IDMOD_FN(folder, GetSexCode)(&sexCode, &sexSize), 1);
  EXPECT_EQ(sexCode, 1);
  // The two names of the issue count are one entry point.
  EXPECT_EQ(folder.Symbol("GetIssuesNum"), folder.Symbol("GetIssuesNumU"));
}

// Runs the test body once per value. Only "GBK" is compared with in the body; "locale" just labels
// the other run in the test's name.
INSTANTIATE_TEST_SUITE_P(Charsets, Accessors, ::testing::Values("locale", "GBK"));

// The blocks as the card carries them: the compressed photo and fingerprint as the module
// delivered them, the photo as its bitmap file.
TEST(BlockAccessors, PhotoFingerprintAndCompressedPhotoAreTheCardsOwn) {
  LinuxLibraryFolder folder;
  folder.PutSampleCard("resident");
  folder.Load();
  ASSERT_EQ(IDMOD_FN(folder, RDK_InitComm)(1001), 1);
  ASSERT_EQ(IDMOD_FN(folder, RDK_Read_Content)(IDMOD_READ_MODE_RAW), 1);
  // Both files are read from the library's folder after the card read. A missing file would give
  // an empty vector and fail the comparison below instead of passing unnoticed.
  const std::vector<uint8_t> wlt = ReadFileBytes(folder.File("xp.wlt"));
  const std::vector<uint8_t> fingerprint = ReadFileBytes(folder.File("fp.dat"));
  using Block = int (*)(unsigned char*, int*);
  struct Case {
    const char* name;
    size_t length;
    // Null for the bitmap, which has no file to compare with here; its size and its "BM" signature
    // are checked instead.
    const std::vector<uint8_t>* expected;
  } cases[] = {{"GetWltData", IDMOD_WLT_SIZE, &wlt},
               {"GetFPDate", IDMOD_FP_SIZE, &fingerprint},
               {"GetBMPData", IDMOD_BMP_SIZE, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One buffer size serves all three blocks. The 0x5A filling makes bytes that were never
    // delivered show up as differences from the expected block.
    std::vector<unsigned char> buffer(IDMOD_BMP_SIZE, 0x5A);
    int size = IDMOD_BMP_SIZE;
    ASSERT_EQ(folder.Export<Block>(c.name)(buffer.data(), &size), 1);
    // Cuts the buffer to the block's own length, so that the filling behind it does not take part
    // in the comparison.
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

TEST(Options, CharsetTakesGbkOrNothingElse) {
  LinuxLibraryFolder folder;
  folder.Load();
  const std::u16string name = u"Charset";
  // Passes the value for "Charset" and returns the export's result. The cast relies on IDMOD_WCHAR
  // being a 16-bit unit like char16_t.
  const auto set = [&](const std::u16string& value) {
    return IDMOD_FN(folder, Idmod_SetOption)(reinterpret_cast<const IDMOD_WCHAR*>(name.c_str()),
                                             reinterpret_cast<const IDMOD_WCHAR*>(value.c_str()));
  };
  // Accepted are GBK in either letter case and the empty value; other character sets return 0. No
  // card or reader is needed, only the loaded library.
  EXPECT_EQ(set(u"GBK"), 1);
  EXPECT_EQ(set(u"gbk"), 1);
  EXPECT_EQ(set(u""), 1);
  EXPECT_EQ(set(u"Big5"), 0);
  EXPECT_EQ(set(u"UTF-7"), 0);
}

}  // namespace
}  // namespace idmod::test
