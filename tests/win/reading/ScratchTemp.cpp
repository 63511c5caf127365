/*
 * Points TMP and TEMP at a scratch folder named after the process id, so test processes running
 * side by side do not share it. The tree is emptied before the first test and deleted after the
 * last.
 */
#include "ScratchTemp.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "LibraryFolder.h"

namespace idmod::test {
namespace {

std::wstring TempFolder() {
  return BuildBinFolder() + L"\\..\\test-scratch\\reading-temp-" +
         std::to_wstring(GetCurrentProcessId());
}

class ScratchTempEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    CreateDirectoryW((BuildBinFolder() + L"\\..\\test-scratch").c_str(), nullptr);
    DeleteTree(TempFolder());
    CreateDirectoryW(TempFolder().c_str(), nullptr);
    SetEnvironmentVariableW(L"TMP", TempFolder().c_str());
    SetEnvironmentVariableW(L"TEMP", TempFolder().c_str());
  }
  void TearDown() override { DeleteTree(TempFolder()); }
};

// Registered during static initialization, before the tests run; googletest takes ownership and
// deletes the object itself.
const ::testing::Environment* const kScratchTemp =
    ::testing::AddGlobalTestEnvironment(new ScratchTempEnvironment);

}  // namespace

std::wstring TempWorkFile(const std::wstring& name) {
  return TempFolder() + L"\\vuzevadiriv\\" + name;
}

}  // namespace idmod::test
