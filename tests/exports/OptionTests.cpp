// Options through Idmod.ini and Idmod_SetOption: where the library finds the vendor's files
// (ModuleFolder by option, Idmod.ini or the environment), the output folder made only when a read
// writes into it, refused entries named and the rest applied, and the call log.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ExportsHost.h"

namespace idmod::exports {
namespace {

const HostSetup kNoModules{"", "", ""};

std::string PeopleName(const HostFolder& folder) {
  IDMOD_WCHAR text[IDMOD_FIELD_SIZE / 2];
  int size = sizeof text;
  if (IDMOD_FN(folder, GetPeopleNameU)(text, &size) != 1) return "<not delivered>";
  return Utf8(std::u16string(text, text + (size / 2 - 1)));
}

std::string LogText(const fs::path& file) {
  const std::vector<uint8_t> bytes = ReadFileBytes(file);
  return std::string(bytes.begin(), bytes.end());
}

// The files directly in `folder` (no folders) but the simulated reader's call trace, sorted.
std::vector<std::string> FilesIn(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code missing;
  for (const auto& entry : fs::directory_iterator(folder, missing)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && name != "calls.trace") names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Files of a mode-1 read of the resident card.
const char* const kModeOneFiles[] = {"wz.txt",   "xp.wlt",    "fp.dat",  "front.bmp",
                                     "back.bmp", "front.jpg", "back.jpg"};

std::u16string WideText(const HostFolder& folder, const char* name) {
  std::vector<IDMOD_WCHAR> text(1 << 20);
  int size = static_cast<int>(text.size() * sizeof(IDMOD_WCHAR));
  if (folder.Export<int(IDMOD_CALL*)(IDMOD_WCHAR*, int*)>(name)(text.data(), &size) != 1) {
    return std::u16string();
  }
  return std::u16string(text.begin(), text.begin() + (size / 2 - 1));
}

// The vendor's files in a folder of their own, none beside the library: each way of naming that
// folder binds them.
TEST(ModuleFolder, EachWayOfNamingTheVendorsFolderBindsTheModulesFromThere) {
  struct Case {
    const char* label;
    bool ini, environment, option;
  } cases[] = {{"option", false, false, true},
               {"Idmod.ini", true, false, false},
               {"IDMOD_MODULE_FOLDER", false, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    HostFolder vendor;
    vendor.PutSampleCard("resident");
    vendor.TraceCalls();
    HostFolder host(kNoModules);
    const std::string folder = vendor.Path().string();
    if (c.ini) host.WriteOptions("[Options]\nModuleFolder=" + folder + "\n");
    ScopedVariable variable("IDMOD_MODULE_FOLDER", c.environment ? folder.c_str() : nullptr);
    host.Load();
    if (c.option) {
      ASSERT_EQ(host.SetOption("ModuleFolder", folder), 1);
    }
    ASSERT_EQ(IDMOD_FN(host, RDK_InitComm)(1001), 1);
    ASSERT_EQ(IDMOD_FN(host, RDK_Read_Content)(IDMOD_READ_MODE_NO_FILES), 1);
    EXPECT_EQ(PeopleName(host), SampleCardValue("resident", "PeopleName"));
    EXPECT_EQ(vendor.CallsTo("SDT_ReadBaseFPMsg").size(), 1u);
    EXPECT_EQ(host.LastError(), "Ok: no failure");
  }
}

// The environment over the file, the host's call over both.
TEST(ModuleFolder, TheEnvironmentOverridesTheFileAndTheHostOverridesBoth) {
  HostFolder vendor;
  vendor.PutSampleCard("resident");
  HostFolder empty(kNoModules);
  HostFolder host(kNoModules);
  host.WriteOptions("[Options]\nMessages=0\nModuleFolder=" + empty.Path().string() + "\n");
  {
    ScopedVariable variable("IDMOD_MODULE_FOLDER", vendor.Path().string().c_str());
    host.Load();
    ASSERT_EQ(IDMOD_FN(host, RDK_InitComm)(1001), 1);
  }
  host.Unload();
  {
    ScopedVariable variable("IDMOD_MODULE_FOLDER", vendor.Path().string().c_str());
    host.Load();
    ASSERT_EQ(host.SetOption("ModuleFolder", empty.Path().string()), 1);
    EXPECT_EQ(IDMOD_FN(host, RDK_InitComm)(1001), IDMOD_INITCOMM_NO_MODULE);
  }
}

TEST(ModuleFolder, NoFolderIsRefusedAndOnceBoundOnlyTheSameFolderIsTaken) {
  HostFolder vendor;
  vendor.PutSampleCard("resident");
  HostFolder host(kNoModules);
  host.Load();
  EXPECT_EQ(host.SetOption("ModuleFolder", vendor.File("missing").string()), 0);
  EXPECT_EQ(host.LastError().rfind("BadOption: ", 0), 0u) << host.LastError();
  EXPECT_EQ(host.SetOption("ModuleFolder", vendor.File("sdtapi.ini").string()), 0);
  const std::string withSeparator = (vendor.Path() / "").string();
  ASSERT_EQ(host.SetOption("ModuleFolder", withSeparator), 1) << withSeparator;
  ASSERT_EQ(IDMOD_FN(host, RDK_InitComm)(1001), 1);
  EXPECT_EQ(host.SetOption("ModuleFolder", vendor.Path().string()), 1);
  EXPECT_EQ(host.SetOption("ModuleFolder", host.Path().string()), 0);
  ASSERT_EQ(IDMOD_FN(host, RDK_Read_Content)(IDMOD_READ_MODE_NO_FILES), 1);
}

TEST(ModuleFolder, AnUnusableEnvironmentValueIsRefusedAndTheLibrarysFolderServes) {
  HostFolder host;
  host.PutSampleCard("resident");
  const std::string missing = host.File("no-such-folder").string();
  ScopedVariable variable("IDMOD_MODULE_FOLDER", missing.c_str());
  host.Load();
  ASSERT_EQ(IDMOD_FN(host, RDK_InitComm)(1001), 1);
  EXPECT_EQ(host.LastError(), "BadOption: the option's name or value is not accepted: "
                              "IDMOD_MODULE_FOLDER=" + missing)
      << host.LastError();
}

TEST(IniValues, OtherRefusedEntriesAreLoggedAndTheRestStillApply) {
  HostFolder folder;
  folder.PutSampleCard("resident");
  folder.WriteOptions("[Options]\nLog=" + folder.File("calls.log").string() +
                      "\nCharset=Big5\nWriteFiles=0\n");
  folder.Load();
  ASSERT_EQ(IDMOD_FN(folder, RDK_InitComm)(1001), 1);
  EXPECT_EQ(folder.LastError().rfind("BadOption: ", 0), 0u);
  EXPECT_NE(folder.LastError().find("Idmod.ini: Charset=Big5"), std::string::npos);
  ASSERT_EQ(IDMOD_FN(folder, RDK_Read_Content)(IDMOD_READ_MODE_FULL), 1);
  EXPECT_FALSE(fs::exists(folder.File("wz.txt")));
  const std::string log = LogText(folder.File("calls.log"));
  EXPECT_NE(log.find(std::string(" Idmod.ini Charset = BadOption") + kLogLineEnd),
            std::string::npos)
      << log;
}

// The output folder appears with the first file written into it, never before.
TEST(OutputFolder, IsMadeOnlyWhenAReadWritesAFile) {
  HostFolder folder;
  folder.PutSampleCard("resident");
  const fs::path out = folder.Path() / "data" / "guests";
  folder.WriteOptions("[Options]\nOutputFolder=" + out.string() + "\nWriteFiles=0\n");
  folder.Load();
  ASSERT_EQ(IDMOD_FN(folder, RDK_InitComm)(1001), 1);
  for (int mode : {1, 2, 3, 4}) ASSERT_EQ(IDMOD_FN(folder, RDK_Read_Content)(mode), 1);
  EXPECT_FALSE(fs::exists(folder.File("data")));
  ASSERT_EQ(folder.SetOption("WriteFiles", "1"), 1);
  ASSERT_EQ(IDMOD_FN(folder, RDK_Read_Content)(IDMOD_READ_MODE_NO_FILES), 1);
  EXPECT_FALSE(fs::exists(folder.File("data")));
  ASSERT_EQ(IDMOD_FN(folder, RDK_Read_Content)(IDMOD_READ_MODE_FULL), 1);
  EXPECT_TRUE(fs::exists(out / "wz.txt"));
  EXPECT_TRUE(fs::exists(out / "front.jpg"));
}

TEST(WriteFiles, OneWritesTheModeFilesAgain) {
  HostFolder folder;
  folder.PutSampleCard("resident");
  folder.Load();
  ASSERT_EQ(folder.SetOption("WriteFiles", "0"), 1);
  ASSERT_EQ(folder.SetOption("WriteFiles", "1"), 1);
  ASSERT_EQ(IDMOD_FN(folder, RDK_InitComm)(1001), 1);
  ASSERT_EQ(IDMOD_FN(folder, RDK_Read_Content)(IDMOD_READ_MODE_FULL), 1);
  for (const char* name : kModeOneFiles) EXPECT_TRUE(fs::exists(folder.File(name))) << name;
}

// Faces=0, from the host or the ini: a mode-1 read keeps its text, photo and block files but
// draws no face, so the face files stay unwritten and the face accessors deliver nothing; with
// Faces=1 the next read draws them again.
TEST(Faces, ZeroLeavesTheFacesUndrawnAndTheirAccessorsEmpty) {
  for (const bool throughIni : {false, true}) {
    SCOPED_TRACE(throughIni ? "ini" : "host");
    HostFolder folder;
    folder.PutSampleCard("resident");
    if (throughIni) folder.WriteOptions("[Options]\nFaces=0\n");
    folder.Load();
    if (!throughIni) {
      ASSERT_EQ(folder.SetOption("Faces", "0"), 1);
    }
    ASSERT_EQ(IDMOD_FN(folder, RDK_InitComm)(1001), 1);
    ASSERT_EQ(IDMOD_FN(folder, RDK_Read_Content)(IDMOD_READ_MODE_FULL), 1);
    EXPECT_EQ(PeopleName(folder), SampleCardValue("resident", "PeopleName"));
    const std::vector<std::string> files = FilesIn(folder.Path());
    for (const std::string name : kModeOneFiles) {
      const bool face = name.find(".bmp") != std::string::npos || name.find(".jpg") != std::string::npos;
      EXPECT_EQ(!face, Contains(files, name)) << name;
    }
    EXPECT_GT(WideText(folder, "Getbase64JpgDataU").size(), 1000u) << "the photo is read as ever";
    std::vector<unsigned char> bytes(1 << 20);
    std::vector<IDMOD_WCHAR> wide(1 << 20);
    const auto wideSize = [&] { return static_cast<int>(wide.size() * sizeof(IDMOD_WCHAR)); };
    struct Empty {
      const char* accessor;
      std::function<int()> call;
    } empties[] = {
        {"Getbase64FrontBMPDataU",
         [&] {
           int n = wideSize();
           return IDMOD_FN(folder, Getbase64FrontBMPDataU)(wide.data(), &n);
         }},
        {"Getbase64backBMPData",
         [&] {
           int n = static_cast<int>(bytes.size());
           return IDMOD_FN(folder, Getbase64backBMPData)(reinterpret_cast<char*>(bytes.data()), &n);
         }},
        {"Getbase64backBMPDataU",
         [&] {
           int n = wideSize();
           return IDMOD_FN(folder, Getbase64backBMPDataU)(wide.data(), &n);
         }},
        {"Idmod_GetFaceImage",
         [&] {
           int n = static_cast<int>(bytes.size());
           return IDMOD_FN(folder, Idmod_GetFaceImage)(0, 1, bytes.data(), &n);
         }},
    };
    for (const Empty& e : empties) {
      EXPECT_EQ(0, e.call()) << e.accessor;
      EXPECT_EQ(IDMOD_STATUS_NOCONTENT, IDMOD_FN(folder, Idmod_GetLastStatus)()) << e.accessor;
    }
    int printSize = static_cast<int>(bytes.size());
    EXPECT_EQ(1, IDMOD_FN(folder, Idmod_GetPrintFace)(0, 1, 150, bytes.data(), &printSize))
        << "the faces for print are drawn from the record";
    ASSERT_EQ(folder.SetOption("Faces", "1"), 1);
    ASSERT_EQ(IDMOD_FN(folder, RDK_Read_Content)(IDMOD_READ_MODE_FULL), 1);
    EXPECT_GT(WideText(folder, "Getbase64FrontBMPDataU").size(), 1000u);
    EXPECT_TRUE(fs::exists(folder.File("front.jpg")));
  }
}

// The folder named by the host or the ini, made when missing; the library's folder keeps only
// what was there before.
TEST(OutputFolder, EveryReadFileLandsThereAndNoneBesideTheLibrary) {
  for (const bool throughIni : {false, true}) {
    SCOPED_TRACE(throughIni ? "ini" : "Idmod_SetOption");
    HostFolder folder;
    folder.PutSampleCard("resident");
    const fs::path out = folder.Path() / "out" / "guests";
    if (throughIni) folder.WriteOptions("[Options]\nOutputFolder=" + out.string() + "\n");
    const std::vector<std::string> before = FilesIn(folder.Path());
    folder.Load();
    if (!throughIni) {
      ASSERT_EQ(folder.SetOption("OutputFolder", out.string()), 1);
    }
    ASSERT_EQ(IDMOD_FN(folder, RDK_InitComm)(1001), 1);
    ASSERT_EQ(IDMOD_FN(folder, RDK_Read_Content)(IDMOD_READ_MODE_FULL), 1);
    ASSERT_EQ(IDMOD_FN(folder, RDK_Read_Content)(IDMOD_READ_MODE_TEXT_AND_PHOTO), 1);
    const std::vector<std::string> written = FilesIn(out);
    for (const char* name : kModeOneFiles) EXPECT_TRUE(Contains(written, name)) << name;
    EXPECT_TRUE(Contains(written, "zp.bmp"));
    EXPECT_EQ(before, FilesIn(folder.Path()));
  }
}

TEST(OutputFolder, AnUnusableFolderIsRefusedAndChangesNothing) {
  HostFolder folder;
  folder.PutSampleCard("resident");
  std::ofstream(folder.File("plain-file"), std::ios::binary) << "\x01\x02\x03";
  folder.Load();
  EXPECT_EQ(folder.SetOption("OutputFolder", folder.File("plain-file").string()), 0);
  EXPECT_EQ(folder.SetOption("OutputFolder", (folder.File("plain-file") / "below").string()), 0);
  EXPECT_EQ(folder.LastError().rfind("BadOption: ", 0), 0u);
  ASSERT_EQ(IDMOD_FN(folder, RDK_InitComm)(1001), 1);
  ASSERT_EQ(IDMOD_FN(folder, RDK_Read_Content)(IDMOD_READ_MODE_FULL), 1);
  EXPECT_TRUE(fs::exists(folder.File("wz.txt")));
}

TEST(OutputFolder, EmptyReturnsToTheLibraryFolder) {
  HostFolder folder;
  folder.PutSampleCard("resident");
  folder.Load();
  const fs::path out = folder.Path() / "elsewhere";
  ASSERT_EQ(folder.SetOption("OutputFolder", out.string()), 1);
  ASSERT_EQ(folder.SetOption("OutputFolder", ""), 1);
  ASSERT_EQ(IDMOD_FN(folder, RDK_InitComm)(1001), 1);
  ASSERT_EQ(IDMOD_FN(folder, RDK_Read_Content)(IDMOD_READ_MODE_RAW), 1);
  EXPECT_TRUE(fs::exists(folder.File("wz.txt")));
  EXPECT_TRUE(FilesIn(out).empty());
}

TEST(OutputFolder, ANameBelowAPlainFileIsRefusedAtOnce) {
  HostFolder folder;
  folder.Load();
  const fs::path library = folder.File(LibraryOwnFile());
  EXPECT_EQ(folder.SetOption("OutputFolder", library.string()), 0);
  EXPECT_EQ(folder.SetOption("OutputFolder", (library / "below").string()), 0);
  ASSERT_EQ(folder.SetOption("WriteFiles", "0"), 1);
  EXPECT_EQ(folder.SetOption("OutputFolder", (folder.Path() / "new" / "below").string()), 1);
  EXPECT_FALSE(fs::exists(folder.File("new")));
}

// The Log option: one line per export call with the thread, the call and its result, and the
// module's code where one decided it; never card content.
TEST(CallLog, EachCallIsOneLineWithoutCardContent) {
  HostFolder folder;
  folder.PutSampleCard("resident");
  folder.WriteOptions("[Options]\nLog=" + folder.File("calls.log").string() + "\n");
  folder.Load();
  ASSERT_EQ(IDMOD_FN(folder, RDK_InitComm)(1001), 1);
  ASSERT_EQ(IDMOD_FN(folder, RDK_Read_Content)(IDMOD_READ_MODE_NO_FILES), 1);
  char name[IDMOD_FIELD_SIZE];
  int size = sizeof name;
  ASSERT_EQ(IDMOD_FN(folder, GetPeopleName)(name, &size), 1);
  const std::string log = LogText(folder.File("calls.log"));
  const std::string end = kLogLineEnd;
  EXPECT_NE(log.find(" RDK_InitComm(port=1001) = 1 module=144" + end), std::string::npos) << log;
  EXPECT_NE(log.find(" RDK_Read_Content(readMode=3) = 1"), std::string::npos) << log;
  EXPECT_NE(log.find(" GetPeopleName() = 1" + end), std::string::npos) << log;
  EXPECT_EQ(log.find(SampleCardValue("resident", "PeopleIDCode")), std::string::npos);
  EXPECT_EQ(log.find(SampleCardValue("resident", "PeopleName")), std::string::npos);
}

}  // namespace
}  // namespace idmod::exports
