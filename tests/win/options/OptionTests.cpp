// Options where Windows has its own part: the version, the option table, message boxes, no file
// at all (the temp work folder's photo included) while the data still arrives, and %NAME% with
// no shell form. The rest runs on every build from the export suite (tests/exports).
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Idmod.h"
#include "ImportHook.h"
#include "OptionFolder.h"

namespace idmod::test {
namespace {

using VersionFn = int(__stdcall*)();

// The library folder's files but the simulated reader's own call trace.
std::vector<std::wstring> LibraryFiles(const std::wstring& folder) {
  std::vector<std::wstring> names = FilesIn(folder);
  names.erase(std::remove(names.begin(), names.end(), L"calls.trace"), names.end());
  return names;
}

TEST(Version, IsMajorMinorPatchAsOneNumber) {
  OptionFolder folder;
  folder.Lib().Load();
  const int version = folder.Lib().Export<VersionFn>("Idmod_GetVersion")();
  EXPECT_GE(version, 10000);
  EXPECT_LT(version % 10000 / 100, 100);
}

struct OptionCase {
  const wchar_t* name;
  const wchar_t* value;
  int accepted;
};

const OptionCase kOptions[] = {
    {L"Messages", L"0", 1},
    {L"Messages", L"1", 1},
    {L"messages", L"0", 1},
    {L"Messages", L"2", 0},
    {L"Messages", L"", 0},
    {L"WriteFiles", L"0", 1},
    {L"WriteFiles", L"1", 1},
    {L"WriteFiles", L"no", 0},
    {L"Faces", L"0", 1},
    {L"faces", L"1", 1},
    {L"Faces", L"off", 0},
    {L"OutputFolder", L"", 1},
    {L"Charset", L"GBK", 1},
    {L"charset", L"gbk", 1},
    {L"Charset", L"", 1},
    {L"Charset", L"Big5", 0},
    {L"NoSuchOption", L"1", 0},
    {L"", L"1", 0},
};

TEST(SetOption, AcceptsKnownNamesWithGoodValuesOnly) {
  OptionFolder folder;
  folder.Lib().Load();
  for (const OptionCase& c : kOptions) {
    EXPECT_EQ(c.accepted, folder.SetOption(c.name, c.value))
        << std::string(c.name, c.name + wcslen(c.name)) << "="
        << std::string(c.value, c.value + wcslen(c.value));
  }
  EXPECT_EQ(0, folder.SetOption(nullptr, L"1"));
  EXPECT_EQ(0, folder.SetOption(L"Messages", nullptr));
}

int g_boxes = 0;
int WINAPI CountingBox(HWND, LPCWSTR, LPCWSTR, UINT) {
  ++g_boxes;
  return IDOK;
}

// With the USB reader module missing, the first binding fails; only
// Messages=0 keeps the box away, and the result code is the same either way.
struct MessagesCase {
  const char* label;
  const wchar_t* option;  // Idmod_SetOption("Messages", option) when not null
  const char* ini;        // Idmod.ini content when not null
  int boxes;
};

const MessagesCase kMessages[] = {
    {"no option", nullptr, nullptr, 1},
    {"Messages=1", L"1", nullptr, 1},
    {"Messages=0", L"0", nullptr, 0},
    {"ini Messages=0", nullptr, "[Options]\r\nMessages=0\r\n", 0},
    {"ini Messages=1", nullptr, "[Options]\r\nMessages = 1\r\n", 1},
    {"ini 0, host 1", L"1", "[Options]\r\nMessages=0\r\n", 1},
};

TEST(Messages, ZeroShowsNoBoxForAMissingModule) {
  for (const MessagesCase& c : kMessages) {
    FolderSetup setup;
    setup.usbLibrary.clear();
    OptionFolder folder(setup);
    if (c.ini != nullptr) folder.WriteIni(c.ini);
    folder.Lib().Load();
    ImportHook hook(folder.Lib().Module(), "user32.dll", "MessageBoxW",
                    reinterpret_cast<void*>(&CountingBox));
    ASSERT_TRUE(hook.Installed());
    g_boxes = 0;
    if (c.option != nullptr) {
      ASSERT_EQ(1, folder.SetOption(L"Messages", c.option)) << c.label;
    }
    EXPECT_EQ(-2, folder.Lib().Call("RDK_InitComm", 1001)) << c.label;
    EXPECT_EQ(c.boxes, g_boxes) << c.label;
    EXPECT_EQ(0u, folder.LastError().rfind(L"NoModule: ", 0)) << c.label;
  }
}

TEST(WriteFiles, ZeroWritesNothingAnywhereWhileTheDataArrives) {
  OptionFolder folder;
  DeleteFileW(TempPhotoPath().c_str());
  const std::vector<std::wstring> before = LibraryFiles(folder.Lib().Path());
  folder.Lib().Load();
  ASSERT_EQ(1, folder.SetOption(L"WriteFiles", L"0"));
  ASSERT_EQ(1, folder.Lib().Call("RDK_InitComm", 1001));
  for (int mode : {1, 2, 4}) {
    ASSERT_EQ(1, folder.Lib().Call("RDK_Read_Content", mode)) << mode;
    EXPECT_EQ(kSampleName, folder.PeopleName()) << mode;
  }
  EXPECT_EQ(1, folder.Lib().Call("RDK_Read_Content", 1));
  EXPECT_GT(folder.FrontFaceBase64().size(), 1000u);
  EXPECT_EQ(before, LibraryFiles(folder.Lib().Path()));
  EXPECT_FALSE(FileExists(TempPhotoPath()));
  EXPECT_EQ(L"Ok: no failure", folder.LastError());
}

}  // namespace
}  // namespace idmod::test

namespace idmod::test {
namespace {

// Sets (or, with null, removes) an environment variable of the test process for one scope; the
// library reads the same process environment.
class ScopedVariable {
 public:
  ScopedVariable(const wchar_t* name, const wchar_t* value) : name_(name) {
    wchar_t old[4096] = {};
    const DWORD length = GetEnvironmentVariableW(name, old, 4096);
    hadOld_ = length > 0 && length < 4096;
    old_ = old;
    SetEnvironmentVariableW(name, value);
  }
  ~ScopedVariable() { SetEnvironmentVariableW(name_, hadOld_ ? old_.c_str() : nullptr); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const wchar_t* name_;
  bool hadOld_ = false;
  std::wstring old_;
};

// %NAME% in Idmod.ini: expanded when set; when not set the entry is refused (BadOption), never a
// folder named "%NAME%". The shell's $NAME is no variable on Windows.
TEST(IniValues, AVariableThatIsNotSetRefusesTheEntry) {
  struct Case {
    const char* value;
    const wchar_t* landsIn;  // below the library folder; null: refused, files beside the library
  } cases[] = {
      {"%IDMOD_TEST_BASE%\\guests", L"guests"},
      {"%IDMOD_TEST_UNSET%\\guests", nullptr},
      {"%IDMOD_TEST_BASE%\\$IDMOD_TEST_BASE", L"$IDMOD_TEST_BASE"},
  };
  for (const Case& c : cases) {
    OptionFolder folder;
    ScopedVariable base(L"IDMOD_TEST_BASE", folder.Lib().Path().c_str());
    ScopedVariable unset(L"IDMOD_TEST_UNSET", nullptr);
    folder.WriteIni(std::string("[Options]\r\nOutputFolder=") + c.value + "\r\n");
    folder.Lib().Load();
    ASSERT_EQ(1, folder.Lib().Call("RDK_InitComm", 1001)) << c.value;
    const std::wstring afterOpen = folder.LastError();
    ASSERT_EQ(1, folder.Lib().Call("RDK_Read_Content", 4)) << c.value;
    if (c.landsIn != nullptr) {
      EXPECT_TRUE(FileExists(folder.Lib().Path() + L"\\" + c.landsIn + L"\\wz.txt")) << c.value;
      EXPECT_EQ(L"Ok: no failure", afterOpen) << c.value;
    } else {
      EXPECT_TRUE(FileExists(folder.Lib().File(L"wz.txt"))) << c.value;
      EXPECT_FALSE(FileExists(folder.Lib().File(L"%IDMOD_TEST_UNSET%"))) << c.value;
      EXPECT_FALSE(FileExists(L"%IDMOD_TEST_UNSET%")) << c.value;
      EXPECT_EQ(0u, afterOpen.rfind(L"BadOption: ", 0)) << c.value;
      EXPECT_NE(std::wstring::npos, afterOpen.find(L"(IDMOD_TEST_UNSET is not set)")) << c.value;
    }
  }
}

}  // namespace
}  // namespace idmod::test
