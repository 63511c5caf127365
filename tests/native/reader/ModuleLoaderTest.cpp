// The one module loader over the Linux platform's dlopen: which files it loads from its folder, how
// it describes a failure, and when it warns.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/reader/ModuleLoader.h"

namespace fs = std::filesystem;

namespace {

using idmod::ModuleFlavour;
using idmod::ModuleLoader;

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

class ModuleLoading : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/idmod-loader-XXXXXX";
    folder_ = mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(folder_); }
  // The simulated library `built` of the native tree, under the name the loader looks for.
  void Place(const std::string& built, const std::string& name) {
    fs::copy_file(fs::path(IDMOD_NATIVE_BIN) / built, folder_ / name);
  }

  fs::path folder_;
};

TEST_F(ModuleLoading, BindsEachFlavourFromItsFolder) {
  Place("libsdtapi_U.so", "libsdtapi_U.so");
  Place("libsdtapi_D.so", "libsdtapi_D.so");
  Place("libWltRS.so", "libWltRS.so");
  for (const ModuleFlavour flavour : {ModuleFlavour::Usb, ModuleFlavour::Serial}) {
    const bool messages = true;
    ModuleLoader loader(Wide(folder_.string()), &messages);
    ASSERT_TRUE(loader.Load(flavour));
    EXPECT_NE(nullptr, loader.Entry().OpenPort);
    EXPECT_NE(nullptr, loader.Entry().GetBmp);
    EXPECT_EQ(L"", loader.FailureDescription());
    loader.Unload();
    EXPECT_EQ(nullptr, loader.Entry().OpenPort);
  }
}

TEST_F(ModuleLoading, DescribesTheFailureAndWarnsOnceRunning) {
  struct Case {
    const char* name;
    const char* reader;  // built name placed as libsdtapi_U.so, or null
    const char* photo;   // built name placed as libWltRS.so, or null
    const char* described;
    const char* warning;
  };
  const Case cases[] = {
      {"no reader module", nullptr, "libWltRS.so", "libsdtapi_U.so", "SDT_OpenPort"},
      {"a reader module without SDT_OpenPort", "libsdtapi-no-openport.so", "libWltRS.so",
       "no entry point SDT_OpenPort: ", "SDT_OpenPort"},
      {"a photo decoder without GetBmp", "libsdtapi_U.so", "libWltRS-no-entry.so",
       "no entry point GetBmp or unpack: ", "GetBmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    if (c.reader != nullptr) Place(c.reader, "libsdtapi_U.so");
    if (c.photo != nullptr) Place(c.photo, "libWltRS.so");
    const bool messages = true;
    ModuleLoader loader(Wide(folder_.string()), &messages);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(loader.Load(ModuleFlavour::Usb));
    EXPECT_FALSE(loader.Load(ModuleFlavour::Usb));
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::wstring::npos, loader.FailureDescription().find(Wide(c.described)))
        << std::string(loader.FailureDescription().begin(), loader.FailureDescription().end());
    EXPECT_EQ(std::string("Could not get ") + c.warning + " address!\n", printed);
  }
}

TEST_F(ModuleLoading, WarnsOfNothingWithMessagesOff) {
  const bool messages = false;
  ModuleLoader loader(Wide(folder_.string()), &messages);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(loader.Load(ModuleFlavour::Serial));
  EXPECT_EQ("", testing::internal::GetCapturedStderr());
  EXPECT_NE(std::wstring::npos, loader.FailureDescription().find(L"libsdtapi_D.so"));
}

}  // namespace
