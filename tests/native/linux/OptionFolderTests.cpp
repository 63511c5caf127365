// What becomes of Idmod.ini's environment variables on Linux: expanded in every form Linux users
// write, refused (never a literal folder) when one is not set.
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

}  // namespace
}  // namespace idmod::test
