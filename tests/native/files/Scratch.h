// A scratch folder of its own per test, removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// Tests derive from this fixture to get the folder.
class ScratchFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/idmod-files-XXXXXX";
    // mkdtemp overwrites the six X's in place, so the pattern has to be a writable array and not a
    // pointer to a literal.
    folder_ = mkdtemp(pattern);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string Path(const std::string& name) const { return (folder_ / name).string(); }
  std::wstring WidePath(const std::string& name) const {
    const std::string path = Path(name);
    // Widens byte by byte without decoding UTF-8, so the wide path matches only while the path is
    // ASCII.
    return std::wstring(path.begin(), path.end());
  }
  static std::string Content(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }
  static void Put(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }

  std::filesystem::path folder_;
};
