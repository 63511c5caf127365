// Idmod_FindReader with a port pointer into a page of the executable's own image, which is
// mapped read-only; the rest of discovery runs on every build from the export suite
// (tests/exports).
#include <gtest/gtest.h>

#include <string>

#include "OptionFolder.h"

namespace idmod::test {
namespace {

using FindReaderFn = int(__stdcall*)(int*);

// Cuts each wide character to one byte. That is enough for the ASCII status texts in failure
// output, while other characters come out garbled.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// Searching backwards from position 0 can match only at the very start, so this tests for a prefix
// without scanning the whole text.
bool StartsWith(const std::wstring& text, const std::wstring& prefix) {
  return text.rfind(prefix, 0) == 0;
}

int FindReader(const LibraryFolder& lib, int* port) {
  return lib.Export<FindReaderFn>("Idmod_FindReader")(port);
}

TEST(FindReader, UnusablePortPointerIsRefused) {
  OptionFolder folder;
  folder.Lib().Load();
  folder.Lib().ClearCalls();
  // The executable's own header page is mapped read-only (a null pointer: tests/exports).
  int* const port = reinterpret_cast<int*>(GetModuleHandleW(nullptr));
  EXPECT_EQ(0, FindReader(folder.Lib(), port));
  EXPECT_TRUE(StartsWith(folder.LastError(), L"BadBuffer: ")) << Narrow(folder.LastError());
  EXPECT_TRUE(folder.Lib().CallsTo("SDT_OpenPort").empty());
}

}  // namespace
}  // namespace idmod::test
