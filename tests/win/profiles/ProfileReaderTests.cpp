#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProfileCases.h"
#include "core/text/ProfileText.h"
#include "core/text/Utf8.h"

namespace idmod {
namespace {

class ProfileReader : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    path_ = std::wstring(folder) + L"idmod-profile-case.ini";
  }
  void TearDown() override { DeleteFileW(path_.c_str()); }

  void Write(const std::string& bytes) {
    HANDLE file = CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
  }

  // The file's text as the library reads it: by its byte-order mark, else in the ANSI code page.
  static std::string AsLibraryReadsIt(const std::string& bytes) {
    std::string text;
    if (ProfileTextFromMarkedBytes(bytes, text) || bytes.empty()) return text;
    const int length =
        MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(),
                        length);
    return WideToUtf8(wide);
  }

  ProfileEntries WindowsSection(const std::string& section) const {
    std::vector<wchar_t> buffer(32768);
    const DWORD length = GetPrivateProfileSectionW(Utf8ToWide(section).c_str(), buffer.data(),
                                                   static_cast<DWORD>(buffer.size()), path_.c_str());
    ProfileEntries entries;
    for (DWORD at = 0; at < length && buffer[at] != L'\0';) {
      const std::wstring entry(buffer.data() + at);
      at += static_cast<DWORD>(entry.size()) + 1;
      const size_t equals = entry.find(L'=');
      if (equals == std::wstring::npos) continue;
      entries.emplace_back(WideToUtf8(entry.substr(0, equals)),
                           WideToUtf8(entry.substr(equals + 1)));
    }
    return entries;
  }

  std::wstring path_;
};

TEST_F(ProfileReader, ValuesAgreeWithGetPrivateProfileString) {
  for (const auto& c : profilecases::ValueCases()) {
    Write(c.file);
    const std::wstring fallback = L"\x2400missing";
    std::vector<wchar_t> buffer(4096);
    GetPrivateProfileStringW(Utf8ToWide(c.section).c_str(), Utf8ToWide(c.key).c_str(),
                             fallback.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()),
                             path_.c_str());
    const std::wstring windows(buffer.data());
    std::string ours;
    const bool found = ProfileValue(AsLibraryReadsIt(c.file), c.section, c.key, ours);
    EXPECT_EQ(found, windows != fallback) << c.file;
    if (found) {
      EXPECT_EQ(ours, WideToUtf8(windows)) << c.file;
    }
  }
}

TEST_F(ProfileReader, SectionsAgreeWithGetPrivateProfileSection) {
  std::vector<std::pair<std::string, std::string>> files;  // file, section
  for (const auto& c : profilecases::ValueCases()) files.emplace_back(c.file, c.section);
  for (const auto& c : profilecases::SectionCases()) {
    files.emplace_back(c.file, c.section);
    Write(c.file);
    EXPECT_EQ(WindowsSection(c.section), c.entries) << c.file;
  }
  for (const auto& [file, section] : files) {
    Write(file);
    EXPECT_EQ(ProfileSection(AsLibraryReadsIt(file), section), WindowsSection(section)) << file;
  }
}

}  // namespace
}  // namespace idmod
