// Idmod_GetLastError where Windows has its own words: the missing DLL named by its path, and a
// file another program holds open. The failure paths, the thread's own status and the buffer
// contract run on every build from the export suite (tests/exports).
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Idmod.h"
#include "OptionFolder.h"

namespace idmod::test {
namespace {

bool StartsWith(const std::wstring& text, const std::wstring& prefix) {
  return text.rfind(prefix, 0) == 0;
}

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

TEST(LastError, TheNoModuleSentence) {
  FolderSetup setup;
  setup.usbLibrary.clear();
  OptionFolder folder(setup);
  folder.Lib().Load();
  ASSERT_EQ(1, folder.SetOption(L"Messages", L"0"));
  EXPECT_EQ(-3, folder.Lib().Call("RDK_FindCard"));
  const std::wstring text = folder.LastError();
  EXPECT_TRUE(StartsWith(text,
                         L"NoModule: the reader-module library or one of its required "
                         L"entry points is missing: " +
                             folder.Lib().File(L"sdtapi_U.dll") + L": "))
      << Narrow(text);
}

// A file held open by another program during a mode-1 read: the read still
// succeeds, and the last error names the file; with it released, the next
// read reports no failure.
struct HeldCase {
  const char* label;
  const wchar_t* file;
  // What the holder still allows others to do with the file: 0 allows no further access, and
  // FILE_SHARE_DELETE allows deleting or renaming but not opening it for writing.
  DWORD share;
};

const HeldCase kHeld[] = {
    {"wz.txt unshared", L"wz.txt", 0},
    {"fp.dat with delete sharing", L"fp.dat", FILE_SHARE_DELETE},
    {"front.jpg unshared", L"front.jpg", 0},
};

TEST(LastError, AFileThatCouldNotBeWrittenIsNamedAfterASuccessfulRead) {
  for (const HeldCase& c : kHeld) {
    OptionFolder folder;
    folder.Lib().Load();
    ASSERT_EQ(1, folder.Lib().Call("RDK_InitComm", 1001));
    const std::wstring path = folder.Lib().File(c.file);
    // OPEN_EXISTING needs a file that is already there, so a one-byte one is made before the first
    // read.
    WriteFileBytes(path, {1});
    HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, c.share, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held) << c.label;
    EXPECT_EQ(1, folder.Lib().Call("RDK_Read_Content", 1)) << c.label;
    const std::wstring text = folder.LastError();
    EXPECT_TRUE(StartsWith(text, L"FileNotWritten: ")) << c.label << ": " << Narrow(text);
    // The text must end with the full path. Taking the smaller of the two lengths keeps the
    // subtraction from wrapping when the text is shorter than the path, so such a text fails the
    // comparison instead of throwing.
    EXPECT_EQ(path, text.substr(text.size() - std::min(text.size(), path.size()))) << c.label;
    CloseHandle(held);
    EXPECT_EQ(1, folder.Lib().Call("RDK_Read_Content", 1)) << c.label;
    // The second read drops the earlier FileNotWritten when it starts, and with the handle closed
    // it has nothing new to report.
    EXPECT_EQ(L"Ok: no failure", folder.LastError()) << c.label;
  }
}

}  // namespace
}  // namespace idmod::test
