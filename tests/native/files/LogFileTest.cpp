#include <unistd.h>

#include <regex>

#include "Scratch.h"
#include "core/files/LogFile.h"

namespace fs = std::filesystem;

namespace {

using idmod::LogFile;

class LogFileRotation : public ScratchFolder {};

// "<UTC time> <thread> <line>" and a line feed.
TEST_F(LogFileRotation, AppendsStampedLines) {
  LogFile log(WidePath("calls.log"), 4096);
  ASSERT_TRUE(log.IsOpen());
  log.Append("RDK_InitComm(1001) = 1");
  const std::regex line(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z \d+ RDK_InitComm\(1001\) = 1\n)");
  EXPECT_TRUE(std::regex_match(Content(Path("calls.log")), line)) << Content(Path("calls.log"));
}

TEST_F(LogFileRotation, MovesTheFullFileAsideAndStaysUnderTheLimit) {
  const size_t limit = 400;
  LogFile log(WidePath("calls.log"), limit);
  for (int i = 0; i < 40; ++i) log.Append("call " + std::to_string(i));
  EXPECT_LE(fs::file_size(Path("calls.log")), limit);
  EXPECT_LE(fs::file_size(Path("calls.log.1")), limit);
  EXPECT_NE(std::string::npos, Content(Path("calls.log")).find("call 39\n"));
  EXPECT_EQ(std::string::npos, Content(Path("calls.log")).find("call 0\n"));
}

TEST_F(LogFileRotation, FollowsNoLinkPlantedAtTheName) {
  Put(Path("target"), "kept");
  fs::create_symlink(Path("target"), Path("calls.log"));
  LogFile log(WidePath("calls.log"), 4096);
  EXPECT_FALSE(log.IsOpen());
  log.Append("call");
  EXPECT_EQ("kept", Content(Path("target")));
}

// PATH.1 cannot be replaced (a folder holds the name): a log that made its file empties it and
// goes on; one that found its file there never empties it and stops at the limit.
TEST_F(LogFileRotation, AtTheLimitEmptiesOnlyAFileItMade) {
  struct Case {
    const char* name;
    bool fileThereBefore;
  };
  for (const Case& c : {Case{"made by the log", false}, Case{"found at the name", true}}) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Path("calls.log"));
    fs::remove_all(Path("calls.log.1"));
    fs::create_directories(Path("calls.log.1/kept"));
    const std::string before = c.fileThereBefore ? std::string(300, 'x') + "\n" : std::string();
    if (c.fileThereBefore) Put(Path("calls.log"), before);
    LogFile log(WidePath("calls.log"), 400);
    for (int i = 0; i < 40; ++i) log.Append("call " + std::to_string(i));
    const std::string now = Content(Path("calls.log"));
    EXPECT_LE(now.size(), 400u);
    if (c.fileThereBefore) {
      EXPECT_EQ(0u, now.find(before));
      EXPECT_EQ(std::string::npos, now.find("call 39\n"));
    } else {
      EXPECT_NE(std::string::npos, now.find("call 39\n"));
    }
    EXPECT_TRUE(fs::is_directory(Path("calls.log.1/kept")));
  }
}

// Moved away by someone else while PATH.1 cannot be replaced: the log starts a new file.
TEST_F(LogFileRotation, StartsANewFileWhenItsFileWasMovedAway) {
  fs::create_directories(Path("calls.log.1/kept"));
  LogFile log(WidePath("calls.log"), 200);
  log.Append(std::string(150, 'a'));
  fs::rename(Path("calls.log"), Path("moved.log"));
  log.Append(std::string(150, 'b'));
  EXPECT_NE(std::string::npos, Content(Path("calls.log")).find(std::string(150, 'b')));
  EXPECT_EQ(std::string::npos, Content(Path("moved.log")).find('b'));
}

}  // namespace
