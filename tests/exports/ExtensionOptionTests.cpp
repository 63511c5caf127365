// The extension exports' options on every build: the version, the option table, WriteFiles=0
// (no file anywhere, the temp work folder's photo included, while the data and the faces still
// arrive), and Idmod_DeleteOutputFiles removing exactly what reads wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CardExports.h"
#include "ExportsHost.h"
#include "TestCards.h"

namespace idmod::exports {
namespace {

constexpr int kFaceCapacity = 1 << 20;

// The face's bytes, or nothing when the export refuses.
std::vector<uint8_t> Face(const HostFolder& lib, int side, int format) {
  std::vector<uint8_t> bytes(kFaceCapacity, 0);
  int size = kFaceCapacity;
  if (IDMOD_FN(lib, Idmod_GetFaceImage)(side, format, bytes.data(), &size) != 1) return {};
  bytes.resize(static_cast<size_t>(size));
  return bytes;
}

int DeleteOutputFiles(const HostFolder& lib) { return IDMOD_FN(lib, Idmod_DeleteOutputFiles)(); }

// The library folder's files but the simulated reader's own call trace and settings (the cards
// the test puts on the reader lie in a folder of their own).
std::vector<std::string> LibraryFiles(const fs::path& folder) {
  std::vector<std::string> names = FilesIn(folder);
  names.erase(std::remove_if(names.begin(), names.end(),
                             [](const std::string& name) { return name == "calls.trace"; }),
              names.end());
  return names;
}

TEST(Version, IsMajorMinorPatchAsOneNumber) {
  OptionFolder folder;
  folder.Lib().Load();
  const int version = IDMOD_FN(folder.Lib(), Idmod_GetVersion)();
  EXPECT_GE(version, 10000);
  EXPECT_LT(version % 10000 / 100, 100);
}

struct OptionCase {
  const char* name;
  const char* value;
  int accepted;
};

const OptionCase kOptions[] = {
    {"Messages", "0", 1},     {"Messages", "1", 1},     {"messages", "0", 1},
    {"Messages", "2", 0},     {"Messages", "", 0},      {"WriteFiles", "0", 1},
    {"WriteFiles", "1", 1},   {"WriteFiles", "no", 0},  {"Faces", "0", 1},
    {"faces", "1", 1},        {"Faces", "off", 0},      {"OutputFolder", "", 1},
    {"Charset", "GBK", 1},    {"charset", "gbk", 1},    {"Charset", "", 1},
    {"Charset", "Big5", 0},   {"NoSuchOption", "1", 0}, {"", "1", 0},
};

TEST(SetOption, AcceptsKnownNamesWithGoodValuesOnly) {
  OptionFolder folder;
  folder.Lib().Load();
  for (const OptionCase& c : kOptions) {
    EXPECT_EQ(c.accepted, folder.SetOption(c.name, c.value)) << c.name << "=" << c.value;
  }
  const std::u16string one = u"1";
  const std::u16string messages = u"Messages";
  const auto setOption = IDMOD_FN(folder.Lib(), Idmod_SetOption);
  EXPECT_EQ(0, setOption(nullptr, reinterpret_cast<const IDMOD_WCHAR*>(one.c_str())));
  EXPECT_EQ(0, setOption(reinterpret_cast<const IDMOD_WCHAR*>(messages.c_str()), nullptr));
}

TEST(WriteFiles, ZeroWritesNothingAnywhereWhileTheDataArrives) {
  OptionFolder folder;
  RemoveFile(TempWorkFile("zp.bmp"));
  const std::vector<std::string> before = LibraryFiles(folder.Lib().Path());
  folder.Lib().Load();
  ASSERT_EQ(1, folder.SetOption("WriteFiles", "0"));
  ASSERT_EQ(1, folder.Lib().Call("RDK_InitComm", 1001));
  for (int mode : {1, 2, 4}) {
    ASSERT_EQ(1, folder.Lib().Call("RDK_Read_Content", mode)) << mode;
    EXPECT_TRUE(kSampleName == folder.PeopleName()) << mode;
  }
  EXPECT_EQ(1, folder.Lib().Call("RDK_Read_Content", 1));
  EXPECT_GT(folder.FrontFaceBase64().size(), 1000u);
  EXPECT_EQ(before, LibraryFiles(folder.Lib().Path()));
  EXPECT_FALSE(fs::exists(TempWorkFile("zp.bmp")));
  EXPECT_EQ("Ok: no failure", folder.LastError());
}

// side, format and the file of the sample card that holds the same bytes.
struct FormCase {
  int side;
  int format;
  std::string file;
};

std::vector<FormCase> FormsOf(const SampleCardFaces& kind) {
  return {{0, 0, kind.frontFile}, {1, 0, kind.backFile}, {0, 1, "front.jpg"}, {1, 1, "back.jpg"}};
}

// The faces of a read whose files were not written, with WriteFiles=0 (with every face file held
// open by another program: tests/win).
TEST(FaceImage, ArrivesFromMemoryWhenNoFileIsWritten) {
  for (const SampleCardFaces& kind : {kSampleCardFaces[0], kSampleCardFaces[4]}) {
    OptionFolder folder;
    folder.Lib().PutSampleCard(kind.card);
    folder.Lib().Load();
    ASSERT_EQ(1, folder.Lib().Call("RDK_InitComm", 1001));
    ASSERT_EQ(1, folder.Lib().Call("RDK_Read_Content", 1));
    std::vector<std::vector<uint8_t>> written;
    for (const FormCase& form : FormsOf(kind)) {
      written.push_back(ReadFileBytes(folder.Lib().File(form.file)));
    }
    ASSERT_EQ(1, DeleteOutputFiles(folder.Lib()));
    const std::vector<std::string> before = LibraryFiles(folder.Lib().Path());

    ASSERT_EQ(1, folder.SetOption("WriteFiles", "0"));
    ASSERT_EQ(1, folder.Lib().Call("RDK_Read_Content", 1));
    EXPECT_EQ(before, LibraryFiles(folder.Lib().Path()));
    EXPECT_FALSE(fs::exists(TempWorkFile("zp.bmp")));
    for (size_t i = 0; i < written.size(); ++i) {
      const FormCase form = FormsOf(kind)[i];
      EXPECT_TRUE(Face(folder.Lib(), form.side, form.format) == written[i])
          << "WriteFiles=0 " << kind.card << " " << form.file;
    }
  }
}

// Mode 4, then mode 1 with faces of two kinds, in the library folder or an output folder: the
// removal leaves exactly the files that were there before, the host's own files among them, and
// the temp work folder's config.ini; the photo file at a path the host gave RDK_Read_SDT stays
// too.
TEST(DeleteOutputFiles, RemovesExactlyWhatReadsWrote) {
  for (const bool ownFolder : {false, true}) {
    const char* label = ownFolder ? "output folder" : "library folder";
    OptionFolder folder;
    const fs::path out = ownFolder ? folder.Lib().Path() / "guests" : folder.Lib().Path();
    folder.Lib().Load();
    if (ownFolder) {
      ASSERT_EQ(1, folder.SetOption("OutputFolder", HostPath(out).c_str()));
    }
    WriteFileBytes(out / "visitors.csv", {'h', 'o', 's', 't'});
    const std::vector<std::string> outBefore = LibraryFiles(out);
    const std::vector<std::string> libraryBefore = LibraryFiles(folder.Lib().Path());

    ASSERT_EQ(1, folder.Lib().Call("RDK_InitComm", 1001)) << label;
    fs::create_directory(folder.Lib().File("host"));
    const fs::path sdtPhoto = folder.Lib().File("host") / "photo.bmp";
    std::vector<uint8_t> text(256), fingerprint(1024);
    int textSize = 256;
    int fingerprintSize = 1024;
    ASSERT_EQ(0, IDMOD_FN(folder.Lib(), RDK_Read_SDT)(HostPath(sdtPhoto).c_str(), text.data(),
                                                      &textSize, fingerprint.data(),
                                                      &fingerprintSize))
        << label;
    ASSERT_EQ(1, folder.Lib().Call("RDK_Read_Content", 4)) << label;
    ASSERT_EQ(1, folder.Lib().Call("RDK_Read_Content", 1)) << label;
    folder.Lib().PutSampleCard("foreign-new");
    ASSERT_EQ(1, folder.Lib().Call("RDK_Read_Content", 1)) << label;
    for (const char* name : {"wz.txt", "xp.wlt", "fp.dat", "front.bmp", "back.bmp",
                             "NewForeignerFront.bmp", "NewForeignerback.bmp", "front.jpg",
                             "back.jpg", "zp.bmp"}) {
      EXPECT_TRUE(fs::exists(out / name)) << label << " " << name;
    }
    ASSERT_TRUE(fs::exists(TempWorkFile("zp.bmp")));
    ASSERT_TRUE(fs::exists(TempWorkFile("config.ini")));
    ASSERT_TRUE(fs::exists(sdtPhoto));

    EXPECT_EQ(1, DeleteOutputFiles(folder.Lib())) << label;
    EXPECT_EQ(outBefore, LibraryFiles(out)) << label;
    EXPECT_EQ(libraryBefore, LibraryFiles(folder.Lib().Path())) << label;
    EXPECT_FALSE(fs::exists(TempWorkFile("zp.bmp"))) << label;
    EXPECT_TRUE(fs::exists(TempWorkFile("config.ini"))) << label;
    EXPECT_TRUE(fs::exists(sdtPhoto)) << label;
    // The faces belong to the card, not to its files.
    EXPECT_FALSE(Face(folder.Lib(), 0, 1).empty()) << label;
    EXPECT_EQ(1, DeleteOutputFiles(folder.Lib())) << label;
  }
}

}  // namespace
}  // namespace idmod::exports
