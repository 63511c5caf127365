#include <sys/stat.h>

#include <cstdint>
#include <vector>

#include "Scratch.h"
#include "core/files/OutputFiles.h"

namespace fs = std::filesystem;

namespace {

class FileWrites : public ScratchFolder {
 protected:
  void TearDown() override {
    idmod::ResetOutputFiles();
    ScratchFolder::TearDown();
  }
  const std::vector<uint8_t> block_ = {'c', 'a', 'r', 'd'};
};

TEST_F(FileWrites, ReplaceTheFileAndNoteIt) {
  Put(Path("fp.dat"), "an earlier card's much longer content");
  idmod::WriteBlockFile(block_.data(), block_.size(), WidePath("fp.dat"));
  EXPECT_EQ("card", Content(Path("fp.dat")));
  EXPECT_EQ(1u, idmod::WrittenFiles().count(WidePath("fp.dat")));
  EXPECT_TRUE(idmod::FileFailures().empty());
  // Card data is the user's alone.
  EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write,
            fs::status(Path("fp.dat")).permissions() & fs::perms::all);
}

TEST_F(FileWrites, WithWritesOffNothingIsTouchedOrNoted) {
  Put(Path("fp.dat"), "earlier");
  idmod::SetFileWritesEnabled(false);
  idmod::WriteBlockFile(block_.data(), block_.size(), WidePath("fp.dat"));
  idmod::WriteBlockFile(block_.data(), block_.size(), WidePath("new.dat"));
  EXPECT_EQ("earlier", Content(Path("fp.dat")));
  EXPECT_FALSE(fs::exists(Path("new.dat")));
  EXPECT_TRUE(idmod::WrittenFiles().empty());
  EXPECT_TRUE(idmod::FileFailures().empty());
}

// A link at the name is neither followed nor replaced: the write fails and says so.
TEST_F(FileWrites, AFileThatCannotBeWrittenIsNotedAsAFailure) {
  Put(Path("target"), "kept");
  fs::create_symlink(Path("target"), Path("fp.dat"));
  idmod::WriteBlockFile(block_.data(), block_.size(), WidePath("fp.dat"));
  EXPECT_EQ("kept", Content(Path("target")));
  ASSERT_EQ(1u, idmod::FileFailures().size());
  EXPECT_EQ(WidePath("fp.dat"), idmod::FileFailures()[0]);
  EXPECT_TRUE(idmod::WrittenFiles().empty());
}

TEST_F(FileWrites, TheTempWorkFolderIsThisUsersOwnUnderTmpdir) {
  const char* earlier = getenv("TMPDIR");
  const std::string saved = earlier != nullptr ? earlier : "";
  setenv("TMPDIR", (folder_.string() + "//").c_str(), 1);
  const std::wstring work = idmod::GetTempWorkFolder();
  EXPECT_EQ(WidePath("vuzevadiriv/"), work);
  struct stat info {};
  ASSERT_EQ(0, stat(Path("vuzevadiriv").c_str(), &info));
  EXPECT_EQ(0700u, info.st_mode & 0777);
  // Another's folder (here: one open to others) is not used: nothing is written there.
  chmod(Path("vuzevadiriv").c_str(), 0777);
  EXPECT_EQ(L"", idmod::GetTempWorkFolder());
  if (earlier != nullptr) {
    setenv("TMPDIR", saved.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
}

}  // namespace
