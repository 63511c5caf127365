// The card's files on a machine shared by several users: no other user can read them, and nothing
// another user plants where the library writes (a symbolic link, a file of their own, a FIFO, a
// folder in the shared temp folder) is followed, reused or emptied. The call log likewise.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "LinuxLibraryFolder.h"

namespace fs = std::filesystem;

namespace idmod::test {
namespace {

constexpr uid_t kNobody = 65534;

std::string LastError(const LinuxLibraryFolder& folder) {
  IDMOD_WCHAR text[1024];
  int size = sizeof text;
  if (IDMOD_FN(folder, Idmod_GetLastError)(nullptr, text, &size) != 1) return "<none>";
  return Utf8(std::u16string(text, text + (size / 2 - 1)));
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string Text(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// $TMPDIR for the life of a test.
class TempFolderSetting {
 public:
  explicit TempFolderSetting(const std::string& folder) {
    const char* before = std::getenv("TMPDIR");
    had_ = before != nullptr;
    if (had_) saved_ = before;
    fs::create_directories(folder);
    setenv("TMPDIR", folder.c_str(), 1);
  }
  ~TempFolderSetting() {
    if (had_) {
      setenv("TMPDIR", saved_.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }

 private:
  bool had_ = false;
  std::string saved_;
};

// The files of `paths` that the user `uid` can open for reading, tried in a child process that
// has become that user.
std::vector<std::string> ReadableBy(uid_t uid, const std::vector<std::string>& paths) {
  int ends[2];
  if (pipe(ends) != 0) return {"<no pipe>"};
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    if (setgid(uid) != 0 || setuid(uid) != 0) _exit(2);
    for (const std::string& path : paths) {
      const int file = open(path.c_str(), O_RDONLY);
      if (file < 0) continue;
      close(file);
      const std::string line = path + "\n";
      if (write(ends[1], line.data(), line.size()) < 0) _exit(3);
    }
    _exit(0);
  }
  close(ends[1]);
  std::string text;
  char buffer[512];
  ssize_t got = 0;
  while ((got = read(ends[0], buffer, sizeof buffer)) > 0) text.append(buffer, got);
  close(ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {"<child failed>"};
  std::vector<std::string> readable;
  for (size_t at = 0, end = 0; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    readable.push_back(text.substr(at, end - at));
  }
  return readable;
}

// Every file a read writes, in the output folder and the temp work folder, is the user's alone.
TEST(PrivateFiles, AnotherUserCanReadNoCardFile) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  LinuxLibraryFolder folder;
  folder.PutSampleCard("resident");
  TempFolderSetting temp(folder.File("tmp"));
  // A text export left by an earlier version, readable by all, is made private by the next read.
  WriteText(folder.File("wz.txt"), "earlier\n");
  chmod(folder.File("wz.txt").c_str(), 0644);
  folder.Load();
  ASSERT_EQ(IDMOD_FN(folder, RDK_InitComm)(1001), 1);
  ASSERT_EQ(IDMOD_FN(folder, RDK_Read_Content)(IDMOD_READ_MODE_FULL), 1);
  ASSERT_EQ(IDMOD_FN(folder, RDK_Read_Content)(IDMOD_READ_MODE_TEXT_AND_PHOTO), 1);
  const std::string hostPhoto = folder.File("host-photo.bmp");
  unsigned char text[IDMOD_TEXT_RECORD_SIZE];
  unsigned char fingerprint[IDMOD_FP_SIZE];
  int textSize = sizeof text;
  int fingerprintSize = sizeof fingerprint;
  ASSERT_EQ(IDMOD_FN(folder, RDK_Read_SDT)(hostPhoto.c_str(), text, &textSize, fingerprint,
                                           &fingerprintSize),
            IDMOD_RAW_DONE);
  std::vector<std::string> cardFiles;
  for (const char* name :
       {"wz.txt", "xp.wlt", "fp.dat", "zp.bmp", "front.bmp", "back.bmp", "front.jpg", "back.jpg",
        "host-photo.bmp", "tmp/vuzevadiriv/zp.bmp", "tmp/vuzevadiriv/config.ini"}) {
    const std::string path = folder.File(name);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0) << name;
    EXPECT_EQ(info.st_mode & 0777, 0600u) << name;
    cardFiles.push_back(path);
  }
  EXPECT_EQ(ReadableBy(kNobody, cardFiles), std::vector<std::string>());
  // The probe itself sees what that user may read.
  EXPECT_EQ(ReadableBy(kNobody, {folder.File("libidmod.so")}),
            std::vector<std::string>{folder.File("libidmod.so")});
}

enum class Planted { kLink, kOtherUsersFile, kFifo, kHardLink };

struct PlantedCase {
  const char* label;
  const char* name;  // in the output folder
  Planted planted;
  bool written;  // whether the read writes a new file of the name
};

const PlantedCase kPlantedCases[] = {
    {"a link at the text export", "wz.txt", Planted::kLink, false},
    {"a link at the fingerprint", "fp.dat", Planted::kLink, false},
    {"a link at a face", "front.jpg", Planted::kLink, false},
    {"a link at a face bitmap", "back.bmp", Planted::kLink, false},
    {"another user's text export", "wz.txt", Planted::kOtherUsersFile, false},
    {"another user's photo", "xp.wlt", Planted::kOtherUsersFile, false},
    {"a FIFO at the fingerprint", "fp.dat", Planted::kFifo, false},
    // The user's own file with a second name: that name keeps its content, this one a new file.
    {"a hard link at the text export", "wz.txt", Planted::kHardLink, true},
};

TEST(PrivateFiles, WhatIsPlantedInTheOutputFolderIsNeitherFollowedNorReused) {
  for (const PlantedCase& c : kPlantedCases) {
    SCOPED_TRACE(c.label);
    if (c.planted == Planted::kOtherUsersFile && geteuid() != 0) continue;
    LinuxLibraryFolder folder;
    folder.PutSampleCard("resident");
    const std::string entry = folder.File(c.name);
    const std::string victim = folder.File("victim");
    WriteText(victim, "the victim's own content\n");
    switch (c.planted) {
      case Planted::kLink:
        fs::create_symlink(victim, entry);
        break;
      case Planted::kOtherUsersFile:
        WriteText(entry, "planted\n");
        ASSERT_EQ(chown(entry.c_str(), kNobody, kNobody), 0);
        chmod(entry.c_str(), 0666);
        break;
      case Planted::kFifo:
        ASSERT_EQ(mkfifo(entry.c_str(), 0666), 0);
        break;
      case Planted::kHardLink:
        fs::create_hard_link(victim, entry);
        break;
    }
    folder.Load();
    ASSERT_EQ(IDMOD_FN(folder, RDK_InitComm)(1001), 1);
    ASSERT_EQ(IDMOD_FN(folder, RDK_Read_Content)(IDMOD_READ_MODE_FULL), 1);
    const std::string why = LastError(folder);
    EXPECT_TRUE(Text(victim) == "the victim's own content\n") << "the link's target changed";
    struct stat info {};
    ASSERT_EQ(lstat(entry.c_str(), &info), 0);
    if (c.written) {
      EXPECT_EQ(why.rfind("Ok", 0), 0u) << why;
      EXPECT_TRUE(S_ISREG(info.st_mode));
      EXPECT_EQ(info.st_nlink, 1u);
      EXPECT_FALSE(Text(entry).empty());
      continue;
    }
    EXPECT_EQ(why,
              "FileNotWritten: the card was read but an output file could not be written: " + entry)
        << why;
    switch (c.planted) {
      case Planted::kLink:
        EXPECT_TRUE(S_ISLNK(info.st_mode));
        break;
      case Planted::kOtherUsersFile:
        EXPECT_EQ(info.st_uid, kNobody);
        EXPECT_EQ(Text(entry), "planted\n");
        break;
      default:
        EXPECT_TRUE(S_ISFIFO(info.st_mode));
        break;
    }
  }
}

// A read over the files of an earlier one leaves exactly the bytes a read into an empty folder
// does, whether the earlier file was longer (its tail must go) or shorter.
TEST(PrivateFiles, AReadOverEarlierFilesLeavesTheSameBytesAsAReadIntoAnEmptyFolder) {
  const char* const names[] = {"wz.txt",   "xp.wlt",    "fp.dat",  "front.bmp",
                               "back.bmp", "front.jpg", "back.jpg"};
  std::vector<std::vector<uint8_t>> fresh;
  {
    LinuxLibraryFolder folder;
    folder.PutSampleCard("resident");
    folder.Load();
    ASSERT_EQ(IDMOD_FN(folder, RDK_InitComm)(1001), 1);
    ASSERT_EQ(IDMOD_FN(folder, RDK_Read_Content)(IDMOD_READ_MODE_FULL), 1);
    for (const char* name : names) fresh.push_back(ReadFileBytes(folder.File(name)));
  }
  for (const size_t earlierSize : {size_t{1}, size_t{1} << 20}) {
    SCOPED_TRACE(earlierSize);
    LinuxLibraryFolder folder;
    folder.PutSampleCard("resident");
    for (const char* name : names) WriteText(folder.File(name), std::string(earlierSize, 'x'));
    folder.Load();
    ASSERT_EQ(IDMOD_FN(folder, RDK_InitComm)(1001), 1);
    ASSERT_EQ(IDMOD_FN(folder, RDK_Read_Content)(IDMOD_READ_MODE_FULL), 1);
    for (size_t i = 0; i < fresh.size(); ++i) {
      SCOPED_TRACE(names[i]);
      ASSERT_FALSE(fresh[i].empty());
      EXPECT_TRUE(ReadFileBytes(folder.File(names[i])) == fresh[i]);
    }
  }
}

enum class WorkFolder { kLink, kOtherUsersFolder, kOpenToOthers, kLinkAtPhoto, kLinkAtConfig };

// The temp work folder in a shared /tmp: used only when it is the user's own, closed to others
// and no link; no link in it is followed.
TEST(PrivateFiles, ATempWorkFolderThatIsNotTheUsersAloneIsNotWrittenThrough) {
  const struct {
    const char* label;
    WorkFolder planted;
  } cases[] = {
      {"a link in place of the folder", WorkFolder::kLink},
      {"another user's folder", WorkFolder::kOtherUsersFolder},
      {"the user's folder open to others", WorkFolder::kOpenToOthers},
      {"a link at the decoded photo", WorkFolder::kLinkAtPhoto},
      {"a link at config.ini", WorkFolder::kLinkAtConfig},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    if (c.planted == WorkFolder::kOtherUsersFolder && geteuid() != 0) continue;
    LinuxLibraryFolder folder;
    folder.PutSampleCard("resident");
    const std::string shared = folder.File("shared-tmp");
    TempFolderSetting temp(shared);
    const std::string work = shared + "/vuzevadiriv";
    const std::string elsewhere = folder.File("elsewhere");
    fs::create_directories(elsewhere);
    const std::string victim = elsewhere + "/victim";
    WriteText(victim, "the victim's own content\n");
    if (c.planted == WorkFolder::kLink) {
      fs::create_directory_symlink(elsewhere, work);
    } else {
      ASSERT_EQ(mkdir(work.c_str(), 0700), 0);
    }
    if (c.planted == WorkFolder::kOtherUsersFolder) {
      ASSERT_EQ(chown(work.c_str(), kNobody, kNobody), 0);
    }
    if (c.planted == WorkFolder::kOpenToOthers) chmod(work.c_str(), 0755);
    if (c.planted == WorkFolder::kLinkAtPhoto) fs::create_symlink(victim, work + "/zp.bmp");
    if (c.planted == WorkFolder::kLinkAtConfig) fs::create_symlink(victim, work + "/config.ini");
    folder.Load();
    EXPECT_EQ(IDMOD_FN(folder, RDK_InitComm)(1001), 1);
    EXPECT_EQ(IDMOD_FN(folder, RDK_Read_Content)(IDMOD_READ_MODE_TEXT_AND_PHOTO), 1);
    EXPECT_TRUE(Text(victim) == "the victim's own content\n") << "the link's target changed";
    std::vector<std::string> inElsewhere;
    for (const auto& item : fs::directory_iterator(elsewhere)) inElsewhere.push_back(item.path());
    EXPECT_EQ(inElsewhere, std::vector<std::string>{victim});
    switch (c.planted) {
      case WorkFolder::kOtherUsersFolder:
      case WorkFolder::kOpenToOthers:
        EXPECT_FALSE(FileExists(work + "/zp.bmp"));
        EXPECT_FALSE(FileExists(work + "/config.ini"));
        break;
      case WorkFolder::kLinkAtPhoto:
        EXPECT_TRUE(fs::is_symlink(work + "/zp.bmp"));
        EXPECT_EQ(Text(work + "/config.ini"), "[Connection]\nPort=1001\n");
        break;
      case WorkFolder::kLinkAtConfig:
        EXPECT_TRUE(fs::is_symlink(work + "/config.ini"));
        EXPECT_EQ(ReadFileBytes(work + "/zp.bmp").size(), static_cast<size_t>(IDMOD_BMP_SIZE));
        break;
      default:
        break;
    }
    // The read's own files beside the library are written as ever.
    EXPECT_TRUE(FileExists(folder.File("zp.bmp")));
  }
}

// In a shared $TMPDIR that anyone may write to and that is not sticky, another user can move the
// work folder away and put a link to a folder of theirs at its name at any moment: whenever the
// swap falls, no file of the library lands in their folder.
TEST(PrivateFiles, SwappingTheTempWorkFolderDuringReadsRedirectsNothing) {
  LinuxLibraryFolder folder;
  folder.PutSampleCard("resident");
  const std::string shared = folder.File("shared-tmp");
  TempFolderSetting temp(shared);
  chmod(shared.c_str(), 0777);
  const std::string work = shared + "/vuzevadiriv";
  const std::string parked = shared + "/parked";
  const std::string link = shared + "/link";
  const std::string elsewhere = folder.File("elsewhere");
  fs::create_directories(elsewhere);
  ASSERT_EQ(mkdir(work.c_str(), 0700), 0);
  fs::create_directory_symlink(elsewhere, link);
  folder.Load();
  std::atomic<bool> stop{false};
  std::atomic<int> swaps{0};
  std::thread swapper([&] {
    while (!stop) {
      if (rename(work.c_str(), parked.c_str()) != 0) continue;
      if (rename(link.c_str(), work.c_str()) == 0) {
        ++swaps;
        sched_yield();
        rename(work.c_str(), link.c_str());
      }
      rename(parked.c_str(), work.c_str());
    }
  });
  for (int i = 0; i < 300; ++i) {
    IDMOD_FN(folder, RDK_InitComm)(1001);
    IDMOD_FN(folder, RDK_Read_Content)(IDMOD_READ_MODE_NO_FILES);
  }
  stop = true;
  swapper.join();
  EXPECT_GT(swaps.load(), 0);
  EXPECT_TRUE(fs::is_empty(elsewhere));
}

using VersionFn = int (*)();
using SetOptionFn = int (*)(const IDMOD_WCHAR*, const IDMOD_WCHAR*);

std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

int SetLog(const LinuxLibraryFolder& folder, const std::string& path) {
  const std::u16string name = u"Log";
  const std::u16string value = Wide(path);
  return folder.Export<SetOptionFn>("Idmod_SetOption")(
      reinterpret_cast<const IDMOD_WCHAR*>(name.c_str()),
      reinterpret_cast<const IDMOD_WCHAR*>(value.c_str()));
}

// About 60 bytes a line: past the 1 MiB limit of one file.
void LogPastTheLimit(const LinuxLibraryFolder& folder) {
  const auto version = folder.Export<VersionFn>("Idmod_GetVersion");
  for (int i = 0; i < 20000; ++i) version();
}

TEST(PrivateFiles, TheLogFollowsNoLinkAndEmptiesNoFileItDidNotMake) {
  LinuxLibraryFolder folder;
  const std::string log = folder.File("calls.log");
  const std::string victim = folder.File("victim");
  const std::string victimText = "the victim's own content\n";
  WriteText(victim, victimText);
  folder.Load();

  // A link at the log's name: refused, as a log that cannot be opened is.
  fs::create_symlink(victim, log);
  EXPECT_EQ(SetLog(folder, log), 0);
  EXPECT_TRUE(Text(victim) == victimText) << "the link's target changed";
  fs::remove(log);

  // calls.log.1 cannot be replaced (a folder holds the name), so a full log would be emptied in
  // place; a link swapped in at the name after the log opened is not emptied.
  fs::create_directories(log + ".1/kept");
  ASSERT_EQ(SetLog(folder, log), 1);
  fs::rename(log, folder.File("moved.log"));
  fs::create_symlink(victim, log);
  LogPastTheLimit(folder);
  EXPECT_TRUE(Text(victim) == victimText) << "the link's target changed";
  EXPECT_TRUE(fs::is_symlink(log));
  ASSERT_EQ(SetLog(folder, ""), 1);
  fs::remove(log);

  // Nor is a log file that was there before the library opened it: the log stops at the limit.
  const std::string earlier = "a line the operator keeps\n";
  WriteText(log, earlier);
  ASSERT_EQ(SetLog(folder, log), 1);
  LogPastTheLimit(folder);
  const std::string kept = Text(log);
  EXPECT_EQ(kept.rfind(earlier, 0), 0u);
  EXPECT_LE(kept.size(), 1024u * 1024u);
  ASSERT_EQ(SetLog(folder, ""), 1);
  fs::remove(log);

  // A log moved away by someone else while calls.log.1 cannot be replaced: filled to the limit
  // where it now lies, then a new file at the name.
  ASSERT_EQ(SetLog(folder, log), 1);
  fs::rename(log, folder.File("rotated-by-hand.log"));
  LogPastTheLimit(folder);
  EXPECT_LE(Text(folder.File("rotated-by-hand.log")).size(), 1024u * 1024u);
  EXPECT_NE(Text(log).find(" Idmod_GetVersion() = "), std::string::npos);
  ASSERT_EQ(SetLog(folder, ""), 1);
  fs::remove(log);

  // The log the library made itself starts again in place, as before.
  ASSERT_EQ(SetLog(folder, log), 1);
  LogPastTheLimit(folder);
  const std::string restarted = Text(log);
  EXPECT_LT(restarted.size(), 1024u * 1024u / 2);
  EXPECT_NE(restarted.find(" Idmod_GetVersion() = "), std::string::npos);
}

}  // namespace
}  // namespace idmod::test
