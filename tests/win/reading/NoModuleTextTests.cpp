// What Idmod.dll says when LoadLibrary or GetProcAddress cannot give it the reader module or photo
// decoder: the last error's text names the file or entry point with the system's error number.
#include <gtest/gtest.h>

#include <string>

#include "LibraryFolder.h"

namespace idmod::test {
namespace {

using LastErrorFn = int(__stdcall*)(int*, wchar_t*, int*);

std::wstring LastError(const LibraryFolder& lib) {
  wchar_t text[1024];
  int size = sizeof text;
  int code = 0;
  if (lib.Export<LastErrorFn>("Idmod_GetLastError")(&code, text, &size) != 1) return L"<none>";
  return std::wstring(text, size / 2 - 1);
}

bool StartsWith(const std::wstring& text, const std::wstring& prefix) {
  return text.rfind(prefix, 0) == 0;
}

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

TEST(FieldConditions, NoModuleNamesTheFileThatDidNotLoadAndTheSystemsError) {
  FolderSetup setup;
  setup.usbLibrary.clear();
  LibraryFolder lib(setup);
  lib.Load();
  using SetOptionFn = int(__stdcall*)(const wchar_t*, const wchar_t*);
  ASSERT_EQ(1, lib.Export<SetOptionFn>("Idmod_SetOption")(L"Messages", L"0"));
  EXPECT_EQ(-3, lib.Call("RDK_FindCard"));
  const std::wstring text = LastError(lib);
  EXPECT_TRUE(StartsWith(text,
                         L"NoModule: the reader-module library or one of its required "
                         L"entry points is missing: "))
      << Narrow(text);
  EXPECT_NE(std::wstring::npos, text.find(L"sdtapi_U.dll: ")) << Narrow(text);
  EXPECT_NE(std::wstring::npos, text.find(L"(error 126)")) << Narrow(text);
}

TEST(FieldConditions, NoModuleNamesTheMissingEntryPoint) {
  FolderSetup setup;
  setup.photoLibrary = L"WltRS-no-entry.dll";
  LibraryFolder lib(setup);
  lib.Load();
  using SetOptionFn = int(__stdcall*)(const wchar_t*, const wchar_t*);
  ASSERT_EQ(1, lib.Export<SetOptionFn>("Idmod_SetOption")(L"Messages", L"0"));
  EXPECT_EQ(-2, lib.Call("RDK_InitComm", 1001));
  const std::wstring text = LastError(lib);
  EXPECT_NE(std::wstring::npos, text.find(L"WltRS.dll: no entry point GetBmp or unpack: "))
      << Narrow(text);
  EXPECT_NE(std::wstring::npos, text.find(L"(error 127)")) << Narrow(text);
}

}  // namespace
}  // namespace idmod::test
