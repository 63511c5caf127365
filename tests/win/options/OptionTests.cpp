// Options where Windows has its own part: message boxes, and %NAME% with no shell form. The rest
// (the version, the option table, WriteFiles=0) runs on every build from the export suite
// (tests/exports).
#include <gtest/gtest.h>

#include "Idmod.h"
#include "ImportHook.h"
#include "OptionFolder.h"

namespace idmod::test {
namespace {

// A global because the replacement for MessageBoxW is a plain function and has no other place to
// keep its count. Each case has to reset it.
int g_boxes = 0;
// The signature and calling convention must match MessageBoxW, since the library calls this in its
// place. Returning IDOK looks like a click on OK, so the library carries on without a window.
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

// Without any setting the box appears. The last row settles the order of precedence: the ini says
// 0, the host then says 1, and the box is shown.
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
    // The ini has to be in place before Load, while the host's option can be set only afterwards.
    if (c.ini != nullptr) folder.WriteIni(c.ini);
    folder.Lib().Load();
    // The hook needs the handle of the loaded library, so it comes after Load. It must also come
    // before RDK_InitComm, whose failed binding shows the box.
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
