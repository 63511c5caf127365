// Every sample card read in each mode: the read's result, the files the mode writes beside the
// library (and only those), and the card's number as the card carries it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "CardExports.h"
#include "CardFixtureFile.h"
#include "ExportsHost.h"

namespace idmod::exports {
namespace {

struct ModeFiles {
  int mode;
  std::vector<std::string> written;
  std::vector<std::string> absent;
};

const ModeFiles kModes[] = {
    {IDMOD_READ_MODE_FULL, {"wz.txt", "xp.wlt", "fp.dat", "front.jpg", "back.jpg"}, {"zp.bmp"}},
    {IDMOD_READ_MODE_RAW, {"wz.txt", "xp.wlt", "fp.dat"}, {"zp.bmp", "front.jpg"}},
    {IDMOD_READ_MODE_NO_FILES, {}, {"wz.txt", "xp.wlt", "fp.dat", "zp.bmp", "front.jpg"}},
    {IDMOD_READ_MODE_TEXT_AND_PHOTO, {"wz.txt", "zp.bmp", "fp.dat"}, {"xp.wlt", "front.jpg"}},
};

std::u16string WideField(const HostFolder& folder, const char* name) {
  using Accessor = int(IDMOD_CALL*)(IDMOD_WCHAR*, int*);
  std::vector<IDMOD_WCHAR> buffer(IDMOD_FIELD_SIZE / 2);
  int size = IDMOD_FIELD_SIZE;
  if (folder.Export<Accessor>(name)(buffer.data(), &size) != 1) return u"<not delivered>";
  return std::u16string(buffer.begin(), buffer.begin() + (size / 2 - 1));
}

bool Exists(const HostFolder& folder, const std::string& name) {
  return fs::exists(folder.File(name));
}

TEST(SampleCards, EveryCardReadsInEveryModeWritingThatModesFiles) {
  for (const char* card : kSampleCards) {
    SCOPED_TRACE(card);
    HostFolder folder;
    folder.PutSampleCard(card);
    folder.Load();
    ASSERT_EQ(IDMOD_FN(folder, RDK_InitComm)(1001), IDMOD_INITCOMM_OPENED);
    sim::CardFixture fixture;
    ASSERT_TRUE(sim::ParseCardFixture(ReadFileBytes(SampleCardPath(card)), fixture));
    for (const ModeFiles& mode : kModes) {
      SCOPED_TRACE("mode " + std::to_string(mode.mode));
      ASSERT_EQ(IDMOD_FN(folder, RDK_Authenticate)(), IDMOD_AUTH_SELECTED);
      ASSERT_EQ(IDMOD_FN(folder, RDK_Read_Content)(mode.mode), IDMOD_READ_DONE);
      for (const std::string& name : mode.written) EXPECT_TRUE(Exists(folder, name)) << name;
      for (const std::string& name : mode.absent) EXPECT_FALSE(Exists(folder, name)) << name;
      const std::string number = SampleCardValue(card, "PeopleIDCode");
      EXPECT_EQ(Utf8(WideField(folder, "GetPeopleIDCodeU")), number);
      if (mode.mode == IDMOD_READ_MODE_FULL) {
        for (const SampleCardFaces& faces : kSampleCardFaces) {
          if (std::string(faces.card) != card) continue;
          EXPECT_EQ(ReadFileBytes(folder.File(faces.frontFile)).at(0), 'B');
          EXPECT_EQ(ReadFileBytes(folder.File(faces.backFile)).at(0), 'B');
        }
        std::vector<unsigned char> face(1 << 20);
        int size = static_cast<int>(face.size());
        ASSERT_EQ(IDMOD_FN(folder, Idmod_GetFaceImage)(0, 1, face.data(), &size), 1);
        face.resize(static_cast<size_t>(size));
        EXPECT_EQ(face, ReadFileBytes(folder.File("front.jpg")));
        EXPECT_EQ(face.at(0), 0xFF);
        EXPECT_EQ(face.at(1), 0xD8);
        int photoSize = IDMOD_JPG_SIZE;
        std::vector<unsigned char> photo(IDMOD_JPG_SIZE);
        EXPECT_EQ(IDMOD_FN(folder, GetJpgData)(photo.data(), &photoSize), 1);
        EXPECT_EQ(photo.at(0), 0xFF);
      }
      if (mode.mode == IDMOD_READ_MODE_RAW) {
        EXPECT_EQ(ReadFileBytes(folder.File("wz.txt")), fixture.text);
        EXPECT_EQ(ReadFileBytes(folder.File("fp.dat")).size(), 1024u);
      }
      if (mode.mode == IDMOD_READ_MODE_TEXT_AND_PHOTO) {
        const std::vector<uint8_t> photo = ReadFileBytes(folder.File("zp.bmp"));
        ASSERT_EQ(photo.size(), static_cast<size_t>(IDMOD_BMP_SIZE));
        EXPECT_EQ(photo[0], 'B');
        EXPECT_EQ(photo[1], 'M');
      }
      // Removing the read's files leaves the folder as the next mode expects it.
      EXPECT_EQ(IDMOD_FN(folder, Idmod_DeleteOutputFiles)(), 1);
      for (const std::string& name : mode.written) EXPECT_FALSE(Exists(folder, name)) << name;
    }
    EXPECT_EQ(IDMOD_FN(folder, RDK_CloseComm)(), IDMOD_CLOSECOMM_CLOSED);
  }
}

// Faces=0 (Idmod.ini) leaves the faces of a mode-1 read undrawn: their files stay unwritten and
// their accessors deliver nothing, while text, photo and blocks arrive; Faces=1 (the host's call)
// draws them again at the next read.
TEST(SampleCards, FacesZeroSkipsTheFacesOfEveryKind) {
  for (const SampleCardFaces& faces : kSampleCardFaces) {
    SCOPED_TRACE(faces.card);
    HostFolder folder;
    folder.PutSampleCard(faces.card);
    folder.WriteOptions("[Options]\nFaces=0\n");
    folder.Load();
    ASSERT_EQ(IDMOD_FN(folder, RDK_InitComm)(1001), IDMOD_INITCOMM_OPENED);
    ASSERT_EQ(IDMOD_FN(folder, RDK_Read_Content)(IDMOD_READ_MODE_FULL), IDMOD_READ_DONE);
    for (const char* name : {"wz.txt", "xp.wlt", "fp.dat"}) EXPECT_TRUE(Exists(folder, name)) << name;
    for (const char* name : {faces.frontFile, faces.backFile, "front.jpg", "back.jpg"}) {
      EXPECT_FALSE(Exists(folder, name)) << name;
    }
    EXPECT_EQ(Utf8(WideField(folder, "GetPeopleIDCodeU")),
              SampleCardValue(faces.card, "PeopleIDCode"));
    std::vector<unsigned char> bytes(1 << 20);
    int size = IDMOD_JPG_SIZE;
    EXPECT_EQ(IDMOD_FN(folder, GetJpgData)(bytes.data(), &size), 1);
    size = static_cast<int>(bytes.size());
    EXPECT_EQ(IDMOD_FN(folder, Idmod_GetFaceImage)(1, 0, bytes.data(), &size), 0);
    EXPECT_EQ(IDMOD_FN(folder, Idmod_GetLastStatus)(), IDMOD_STATUS_NOCONTENT);
    std::vector<IDMOD_WCHAR> text(1 << 20);
    size = static_cast<int>(text.size() * sizeof(IDMOD_WCHAR));
    EXPECT_EQ(IDMOD_FN(folder, Getbase64FrontBMPDataU)(text.data(), &size), 0);
    size = static_cast<int>(bytes.size());
    EXPECT_EQ(IDMOD_FN(folder, Getbase64backBMPData)(reinterpret_cast<char*>(bytes.data()), &size),
              0);
    EXPECT_EQ(IDMOD_FN(folder, Idmod_GetLastStatus)(), IDMOD_STATUS_NOCONTENT);

    ASSERT_EQ(folder.SetOption("Faces", "1"), 1);
    ASSERT_EQ(IDMOD_FN(folder, RDK_Read_Content)(IDMOD_READ_MODE_FULL), IDMOD_READ_DONE);
    EXPECT_TRUE(Exists(folder, faces.frontFile));
    size = static_cast<int>(bytes.size());
    EXPECT_EQ(IDMOD_FN(folder, Idmod_GetFaceImage)(1, 0, bytes.data(), &size), 1);
  }
}

TEST(SampleCards, TextExportEndsEveryLineInCarriageReturnLineFeed) {
  HostFolder folder;
  folder.PutSampleCard("resident");
  folder.Load();
  ASSERT_EQ(IDMOD_FN(folder, RDK_InitComm)(1001), 1);
  ASSERT_EQ(IDMOD_FN(folder, RDK_Read_Content)(IDMOD_READ_MODE_TEXT_AND_PHOTO), 1);
  const std::vector<uint8_t> text = ReadFileBytes(folder.File("wz.txt"));
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text[text.size() - 2], '\r');
  EXPECT_EQ(text.back(), '\n');
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      EXPECT_EQ(text[i - 1], '\r') << "line break at " << i;
    }
  }
}

// Idmod.ini's values take %NAME% environment variables; a name that is not set refuses the entry,
// so no folder is named after it and the files stay beside the library.
TEST(SampleCards, IniValuesExpandEnvironmentVariables) {
  HostFolder folder;
  folder.PutSampleCard("resident");
  SetVariable("IDMOD_TEST_GUEST_DATA", folder.File("guests").string().c_str());
  folder.WriteOptions("[Options]\nOutputFolder=%IDMOD_TEST_GUEST_DATA%/%IDMOD_TEST_UNSET%\n");
  folder.Load();
  ASSERT_EQ(IDMOD_FN(folder, RDK_InitComm)(1001), 1);
  ASSERT_EQ(IDMOD_FN(folder, RDK_Read_Content)(IDMOD_READ_MODE_TEXT_AND_PHOTO), 1);
  SetVariable("IDMOD_TEST_GUEST_DATA", nullptr);
  EXPECT_FALSE(Exists(folder, "guests"));
  EXPECT_TRUE(Exists(folder, "wz.txt"));
}

// Each file of a read is written over whatever lay at its name: a longer file there keeps none of
// its bytes past the new end, so the folder holds what a read into an empty folder leaves.
TEST(SampleCards, AFileWrittenOverALongerOneHoldsExactlyTheNewBytes) {
  const std::vector<std::string> names = {"wz.txt",    "xp.wlt",   "fp.dat",   "zp.bmp",
                                          "front.jpg", "back.jpg", "front.bmp", "back.bmp"};
  const auto readInto = [&](HostFolder& folder) {
    std::vector<std::vector<uint8_t>> files;
    folder.PutSampleCard("resident");
    folder.Load();
    EXPECT_EQ(IDMOD_FN(folder, RDK_InitComm)(1001), 1);
    EXPECT_EQ(IDMOD_FN(folder, RDK_Read_Content)(IDMOD_READ_MODE_TEXT_AND_PHOTO), 1);
    EXPECT_EQ(IDMOD_FN(folder, RDK_Read_Content)(IDMOD_READ_MODE_FULL), 1);
    for (const std::string& name : names) files.push_back(ReadFileBytes(folder.File(name)));
    return files;
  };
  HostFolder empty;
  const std::vector<std::vector<uint8_t>> expected = readInto(empty);
  HostFolder earlier;
  const std::vector<uint8_t> longer(400000, 'x');
  for (const std::string& name : names) {
    std::ofstream(earlier.File(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(longer.data()), std::streamsize(longer.size()));
  }
  const std::vector<std::vector<uint8_t>> written = readInto(earlier);
  for (size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    ASSERT_FALSE(expected[i].empty());
    ASSERT_LT(expected[i].size(), longer.size());
    EXPECT_EQ(written[i].size(), expected[i].size());
    EXPECT_TRUE(written[i] == expected[i]);
  }
}

TEST(SampleCards, NoCardOnTheReaderFailsTheReadAndLeavesNoFields) {
  HostFolder folder;
  folder.PutSampleCard("resident");
  folder.RemoveCard();
  folder.Load();
  ASSERT_EQ(IDMOD_FN(folder, RDK_InitComm)(1001), 1);
  EXPECT_EQ(IDMOD_FN(folder, RDK_Authenticate)(), IDMOD_AUTH_NO_CARD);
  EXPECT_EQ(IDMOD_FN(folder, RDK_Read_Content)(1), IDMOD_READ_FAILED);
  EXPECT_EQ(WideField(folder, "GetPeopleNameU"), u"<not delivered>");
  EXPECT_FALSE(Exists(folder, "wz.txt"));
}

}  // namespace
}  // namespace idmod::exports
