// Where the library finds the vendor's files (ModuleFolder by option, Idmod.ini or the environment)
// and what becomes of Idmod.ini's environment variables: expanded in every form Linux users write,
// refused (never a literal folder) when one is not set; and the output folder made only when a read
// writes a file into it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "LinuxLibraryFolder.h"

namespace fs = std::filesystem;

namespace idmod::test {
namespace {

std::string LastError(const LinuxLibraryFolder& folder) {
  IDMOD_WCHAR text[1024];
  int size = sizeof text;
  int code = 0;
  if (IDMOD_FN(folder, Idmod_GetLastError)(&code, text, &size) != 1) return "<none>";
  return Utf8(std::u16string(text, text + (size / 2 - 1)));
}

std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

int SetOption(const LinuxLibraryFolder& folder, const std::string& name, const std::string& value) {
  const std::u16string wideName = Wide(name);
  const std::u16string wideValue = Wide(value);
  return IDMOD_FN(folder, Idmod_SetOption)(reinterpret_cast<const IDMOD_WCHAR*>(wideName.c_str()),
                                           reinterpret_cast<const IDMOD_WCHAR*>(wideValue.c_str()));
}

// Sets (or, with nullopt, unsets) an environment variable for one scope.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedVariable() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

const FolderSetup kNoModules{"", "", ""};

// The vendor's files in a folder of their own, none beside the library: each way of naming that
// folder binds them, the environment over the file, the host's call over both.
TEST(ModuleFolder, EachWayOfNamingTheVendorsFolderBindsTheModulesFromThere) {
  struct Case {
    const char* label;
    bool ini, environment, option;
  } cases[] = {{"option", false, false, true},
               {"Idmod.ini", true, false, false},
               {"IDMOD_MODULE_FOLDER", false, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    LinuxLibraryFolder vendor;
    vendor.PutSampleCard("resident");
    vendor.TraceCalls();
    LinuxLibraryFolder host(kNoModules);
    if (c.ini) host.WriteOptions("[Options]\nModuleFolder=" + vendor.Path() + "\n");
    ScopedVariable variable("IDMOD_MODULE_FOLDER",
                            c.environment ? std::optional<std::string>(vendor.Path()) : std::nullopt);
    host.Load();
    if (c.option) {
      ASSERT_EQ(SetOption(host, "ModuleFolder", vendor.Path()), 1);
    }
    ASSERT_EQ(IDMOD_FN(host, RDK_InitComm)(1001), 1);
    ASSERT_EQ(IDMOD_FN(host, RDK_Read_Content)(IDMOD_READ_MODE_NO_FILES), 1);
    EXPECT_EQ(vendor.CallsTo("SDT_ReadBaseFPMsg").size(), 1u);
    EXPECT_EQ(LastError(host), "Ok: no failure");
  }
}

TEST(ModuleFolder, TheEnvironmentOverridesTheFileAndTheHostOverridesBoth) {
  LinuxLibraryFolder vendor;
  vendor.PutSampleCard("resident");
  LinuxLibraryFolder empty(kNoModules);
  LinuxLibraryFolder host(kNoModules);
  host.WriteOptions("[Options]\nMessages=0\nModuleFolder=" + empty.Path() + "\n");
  {
    ScopedVariable variable("IDMOD_MODULE_FOLDER", vendor.Path());
    host.Load();
    ASSERT_EQ(IDMOD_FN(host, RDK_InitComm)(1001), 1);
  }
  host.Unload();
  {
    ScopedVariable variable("IDMOD_MODULE_FOLDER", vendor.Path());
    host.Load();
    ASSERT_EQ(SetOption(host, "ModuleFolder", empty.Path()), 1);
    EXPECT_EQ(IDMOD_FN(host, RDK_InitComm)(1001), IDMOD_INITCOMM_NO_MODULE);
  }
}

TEST(ModuleFolder, NoFolderIsRefusedAndOnceBoundOnlyTheSameFolderIsTaken) {
  LinuxLibraryFolder vendor;
  vendor.PutSampleCard("resident");
  LinuxLibraryFolder host(kNoModules);
  host.Load();
  EXPECT_EQ(SetOption(host, "ModuleFolder", vendor.File("missing")), 0);
  EXPECT_EQ(LastError(host).rfind("BadOption: ", 0), 0u) << LastError(host);
  EXPECT_EQ(SetOption(host, "ModuleFolder", vendor.File("sdtapi.ini")), 0);
  ASSERT_EQ(SetOption(host, "ModuleFolder", vendor.Path() + "/"), 1);
  ASSERT_EQ(IDMOD_FN(host, RDK_InitComm)(1001), 1);
  EXPECT_EQ(SetOption(host, "ModuleFolder", vendor.Path()), 1);
  EXPECT_EQ(SetOption(host, "ModuleFolder", host.Path()), 0);
  ASSERT_EQ(IDMOD_FN(host, RDK_Read_Content)(IDMOD_READ_MODE_NO_FILES), 1);
}

TEST(ModuleFolder, AnUnusableEnvironmentValueIsRefusedAndTheLibrarysFolderServes) {
  LinuxLibraryFolder host;
  host.PutSampleCard("resident");
  ScopedVariable variable("IDMOD_MODULE_FOLDER", host.File("no-such-folder"));
  host.Load();
  ASSERT_EQ(IDMOD_FN(host, RDK_InitComm)(1001), 1);
  EXPECT_EQ(LastError(host), "BadOption: the option's name or value is not accepted: "
                             "IDMOD_MODULE_FOLDER=" +
                                 host.File("no-such-folder"))
      << LastError(host);
}

// Idmod.ini's OutputFolder in each form of variable: where a read's files land, or, when the
// variable is not set, the entry refused in the log and the last error and the files beside the
// library, with no folder named after the variable anywhere.
TEST(IniValues, EnvironmentVariablesExpandInEveryFormOrRefuseTheEntry) {
  struct Case {
    const char* value;
    const char* landsIn;  // under the base folder; null: refused
    const char* missing;
  } cases[] = {
      {"%IDMOD_TEST_BASE%/percent", "percent", nullptr},
      {"$IDMOD_TEST_BASE/dollar", "dollar", nullptr},
      {"${IDMOD_TEST_BASE}/braces", "braces", nullptr},
      {"~/home", "home", nullptr},
      {"~", "", nullptr},
      {"%IDMOD_TEST_BASE%/100%/x", "100%/x", nullptr},
      {"$IDMOD_TEST_BASE/$/x", "$/x", nullptr},
      {"%IDMOD_TEST_UNSET%/guests", nullptr, "IDMOD_TEST_UNSET"},
      {"$IDMOD_TEST_UNSET/guests", nullptr, "IDMOD_TEST_UNSET"},
      {"${IDMOD_TEST_BASE}/${IDMOD_TEST_EMPTY}", nullptr, "IDMOD_TEST_EMPTY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    LinuxLibraryFolder folder;
    folder.PutSampleCard("resident");
    const std::string base = folder.File("base");
    fs::create_directories(base);
    ScopedVariable baseVariable("IDMOD_TEST_BASE", base);
    ScopedVariable home("HOME", base);
    ScopedVariable unset("IDMOD_TEST_UNSET", std::nullopt);
    ScopedVariable empty("IDMOD_TEST_EMPTY", "");
    // The log comes after the entry, and still hears of it.
    folder.WriteOptions(std::string("[Options]\nOutputFolder=") + c.value +
                        "\nLog=" + folder.File("calls.log") + "\n");
    folder.Load();
    ASSERT_EQ(IDMOD_FN(folder, RDK_InitComm)(1001), 1);
    const std::string afterOpen = LastError(folder);
    ASSERT_EQ(IDMOD_FN(folder, RDK_Read_Content)(IDMOD_READ_MODE_TEXT_AND_PHOTO), 1);
    const std::vector<uint8_t> bytes = ReadFileBytes(folder.File("calls.log"));
    const std::string log(bytes.begin(), bytes.end());
    if (c.landsIn != nullptr) {
      EXPECT_TRUE(FileExists(base + "/" + c.landsIn + "/wz.txt"));
      EXPECT_FALSE(FileExists(folder.File("wz.txt")));
      EXPECT_EQ(afterOpen, "Ok: no failure");
      EXPECT_EQ(log.find("BadOption"), std::string::npos) << log;
    } else {
      EXPECT_TRUE(FileExists(folder.File("wz.txt")));
      EXPECT_EQ(fs::directory_iterator(base), fs::directory_iterator());
      EXPECT_EQ(afterOpen.rfind("BadOption: ", 0), 0u) << afterOpen;
      EXPECT_NE(afterOpen.find(std::string(": OutputFolder=") + c.value + " (" + c.missing +
                               " is not set)"),
                std::string::npos)
          << afterOpen;
      EXPECT_NE(log.find(std::string(" Idmod.ini OutputFolder = BadOption (") + c.missing +
                         " is not set)\n"),
                std::string::npos)
          << log;
      for (const auto& entry : fs::recursive_directory_iterator(folder.Path())) {
        EXPECT_EQ(entry.path().filename().string().find("IDMOD_TEST"), std::string::npos)
            << entry.path();
      }
    }
  }
}

TEST(IniValues, OtherRefusedEntriesAreLoggedAndTheRestStillApply) {
  LinuxLibraryFolder folder;
  folder.PutSampleCard("resident");
  folder.WriteOptions("[Options]\nLog=" + folder.File("calls.log") +
                      "\nCharset=Big5\nWriteFiles=0\n");
  folder.Load();
  ASSERT_EQ(IDMOD_FN(folder, RDK_InitComm)(1001), 1);
  EXPECT_EQ(LastError(folder).rfind("BadOption: ", 0), 0u);
  EXPECT_NE(LastError(folder).find("Idmod.ini: Charset=Big5"), std::string::npos);
  ASSERT_EQ(IDMOD_FN(folder, RDK_Read_Content)(IDMOD_READ_MODE_FULL), 1);
  EXPECT_FALSE(FileExists(folder.File("wz.txt")));
  const std::vector<uint8_t> bytes = ReadFileBytes(folder.File("calls.log"));
  const std::string log(bytes.begin(), bytes.end());
  EXPECT_NE(log.find(" Idmod.ini Charset = BadOption\n"), std::string::npos) << log;
}

// The output folder appears with the first file written into it, never before.
TEST(OutputFolder, IsMadeOnlyWhenAReadWritesAFile) {
  LinuxLibraryFolder folder;
  folder.PutSampleCard("resident");
  const std::string out = folder.File("data/guests");
  folder.WriteOptions("[Options]\nOutputFolder=" + out + "\nWriteFiles=0\n");
  folder.Load();
  ASSERT_EQ(IDMOD_FN(folder, RDK_InitComm)(1001), 1);
  for (int mode : {1, 2, 3, 4}) ASSERT_EQ(IDMOD_FN(folder, RDK_Read_Content)(mode), 1);
  EXPECT_FALSE(FileExists(folder.File("data")));
  ASSERT_EQ(SetOption(folder, "WriteFiles", "1"), 1);
  ASSERT_EQ(IDMOD_FN(folder, RDK_Read_Content)(IDMOD_READ_MODE_NO_FILES), 1);
  EXPECT_FALSE(FileExists(folder.File("data")));
  ASSERT_EQ(IDMOD_FN(folder, RDK_Read_Content)(IDMOD_READ_MODE_FULL), 1);
  EXPECT_TRUE(FileExists(out + "/wz.txt"));
  EXPECT_TRUE(FileExists(out + "/front.jpg"));
}

TEST(OutputFolder, ANameBelowAPlainFileIsRefusedAtOnce) {
  LinuxLibraryFolder folder;
  folder.Load();
  EXPECT_EQ(SetOption(folder, "OutputFolder", folder.File("libidmod.so")), 0);
  EXPECT_EQ(SetOption(folder, "OutputFolder", folder.File("libidmod.so/below")), 0);
  ASSERT_EQ(SetOption(folder, "WriteFiles", "0"), 1);
  EXPECT_EQ(SetOption(folder, "OutputFolder", folder.File("new/below")), 1);
  EXPECT_FALSE(FileExists(folder.File("new")));
}

}  // namespace
}  // namespace idmod::test
