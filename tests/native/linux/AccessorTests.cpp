// The 8-bit accessors of libidmod.so in the C locale, a host's locale until it sets one.
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "LinuxLibraryFolder.h"

namespace idmod::test {
namespace {

bool EightBit(const LinuxLibraryFolder& folder, const char* name, std::string& text, int& size) {
  std::vector<char> buffer(IDMOD_BASE64_FACE_SIZE);
  size = IDMOD_BASE64_FACE_SIZE;
  if (folder.Export<int (*)(char*, int*)>(name)(buffer.data(), &size) != 1) return false;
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
  std::string number;
  EXPECT_TRUE(EightBit(folder, "GetPeopleIDCode", number, size));
  EXPECT_EQ(number, SampleCardValue("resident", "PeopleIDCode"));
  std::setlocale(LC_ALL, previous.c_str());
}

}  // namespace
}  // namespace idmod::test
