// Reading through libidmod.so where Linux differs: the temp work folder under $TMPDIR and what
// stands in its place, and a library folder named in bytes the C locale cannot decode.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "LinuxLibraryFolder.h"

namespace idmod::test {
namespace {

// The open records its port in config.ini of the temp work folder under $TMPDIR.
TEST(SampleCards, OpenRecordsThePortInTheTempWorkFolderOfTmpdir) {
  LinuxLibraryFolder folder;
  folder.PutSampleCard("resident");
  const std::string temp = folder.File("temp");
  std::filesystem::create_directories(temp);
  const char* before = std::getenv("TMPDIR");
  const std::string saved = before ? before : "";
  setenv("TMPDIR", temp.c_str(), 1);
  folder.Load();
  const int opened = IDMOD_FN(folder, RDK_InitComm)(1003);
  const int read = IDMOD_FN(folder, RDK_Read_Content)(IDMOD_READ_MODE_FULL);
  if (before) {
    setenv("TMPDIR", saved.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  ASSERT_EQ(opened, 1);
  ASSERT_EQ(read, 1);
  const std::vector<uint8_t> config = ReadFileBytes(temp + "/vuzevadiriv/config.ini");
  EXPECT_EQ(std::string(config.begin(), config.end()), "[Connection]\nPort=1003\n");
  EXPECT_EQ(ReadFileBytes(temp + "/vuzevadiriv/zp.bmp").size(),
            static_cast<size_t>(IDMOD_BMP_SIZE));
}

// A work folder name that is a symbolic link (on a shared /tmp, another user's doing) is not used:
// the decoded photo and config.ini go nowhere rather than where the link points.
TEST(SampleCards, ATempWorkFolderThatIsASymbolicLinkIsNotWrittenThrough) {
  LinuxLibraryFolder folder;
  folder.PutSampleCard("resident");
  const std::string temp = folder.File("shared-tmp");
  const std::string elsewhere = folder.File("elsewhere");
  std::filesystem::create_directories(temp);
  std::filesystem::create_directories(elsewhere);
  std::filesystem::create_directory_symlink(elsewhere, temp + "/vuzevadiriv");
  const char* before = std::getenv("TMPDIR");
  const std::string saved = before ? before : "";
  setenv("TMPDIR", temp.c_str(), 1);
  folder.Load();
  const int opened = IDMOD_FN(folder, RDK_InitComm)(1001);
  const int read = IDMOD_FN(folder, RDK_Read_Content)(IDMOD_READ_MODE_TEXT_AND_PHOTO);
  if (before) {
    setenv("TMPDIR", saved.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(read, 1);
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
  // The read's own files beside the library are written as ever.
  EXPECT_TRUE(FileExists(folder.File("zp.bmp")));
}

// A host that never sets a locale runs in the "C" locale, whose character set is ASCII; the
// library's folder and the host's paths are bytes all the same, so a Chinese folder name still
// serves.
TEST(SampleCards, ALibraryFolderWithAChineseNameServesInTheCLocale) {
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  std::setlocale(LC_ALL, "C");
  {
    LinuxLibraryFolder folder("读卡器/身份证");
    folder.PutSampleCard("resident");
    folder.Load();
    EXPECT_EQ(IDMOD_FN(folder, RDK_InitComm)(1001), 1);
    EXPECT_EQ(IDMOD_FN(folder, RDK_Read_Content)(IDMOD_READ_MODE_TEXT_AND_PHOTO), 1);
    EXPECT_TRUE(FileExists(folder.File("wz.txt")));
    // The host's own path for the raw read's photo, in its own bytes (GBK here, no UTF-8).
    const std::string photo = folder.File("\xD5\xD5\xC6\xAC.bmp");
    unsigned char text[IDMOD_TEXT_RECORD_SIZE];
    unsigned char fingerprint[IDMOD_FP_SIZE];
    int textSize = sizeof text;
    int fingerprintSize = sizeof fingerprint;
    EXPECT_EQ(IDMOD_FN(folder, RDK_Read_SDT)(photo.c_str(), text, &textSize, fingerprint,
                                             &fingerprintSize),
              IDMOD_RAW_DONE);
    EXPECT_EQ(ReadFileBytes(photo).size(), static_cast<size_t>(IDMOD_BMP_SIZE));
  }
  std::setlocale(LC_ALL, previous.c_str());
}

}  // namespace
}  // namespace idmod::test
