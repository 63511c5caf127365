// The simulated reader's field conditions ([Timing], [Faults] in sdtapi.ini), called straight
// through its entry points: what each fault answers, and that clearing it gives the reader back.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "LinuxLibraryFolder.h"
#include "core/reader/ModuleEntryPoints.h"

namespace idmod::test {
namespace {

constexpr int kSuccess = 144;
constexpr int kFound = 159;
constexpr int kNoCard = 128;
constexpr int kNotSelected = 129;
constexpr int kPortFailed = 1;
constexpr int kNotAnswering = 2;

// The folder's libsdtapi_U.so, loaded on its own, with the sample resident card on the reader.
class SimulatedReader {
 public:
  SimulatedReader() {
    folder_.PutSampleCard("resident");
    module_ = dlopen(folder_.File("libsdtapi_U.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module_ == nullptr) throw std::runtime_error(dlerror());
  }
  ~SimulatedReader() { dlclose(module_); }
  SimulatedReader(const SimulatedReader&) = delete;
  SimulatedReader& operator=(const SimulatedReader&) = delete;

  template <class Fn>
  Fn Entry(const char* name) const {
    return reinterpret_cast<Fn>(dlsym(module_, name));
  }
  int Open() const { return Entry<SdtOpenPortFn>("SDT_OpenPort")(1001); }
  int Close() const { return Entry<SdtClosePortFn>("SDT_ClosePort")(1001); }
  int Find() const {
    unsigned char info[4] = {};
    return Entry<SdtStartFindIDCardFn>("SDT_StartFindIDCard")(1001, info, 0);
  }
  int Select() const {
    unsigned char info[8] = {};
    return Entry<SdtSelectIDCardFn>("SDT_SelectIDCard")(1001, info, 0);
  }
  int Read() const {
    unsigned char text[256], photo[1024], fingerprint[1024];
    unsigned int a = 0, b = 0, c = 0;
    return Entry<SdtReadBaseFPMsgFn>("SDT_ReadBaseFPMsg")(1001, text, &a, photo, &b, fingerprint,
                                                          &c, 0);
  }
  int AppendedAddress() const {
    unsigned char message[128] = {};
    unsigned int length = 128;
    return Entry<SdtReadNewAppMsgFn>("SDT_ReadNewAppMsg")(1001, message, &length, 0);
  }
  int Position(int& value) const {
    value = -1;
    return Entry<SdtCardInPositionFn>("SDT_CardInPosition")(&value);
  }
  int SecurityModule() const { return Entry<SdtGetSAMStatusFn>("SDT_GetSAMStatus")(1001, 0); }

  void Set(const char* section, const char* key, const char* value) {
    folder_.SetSetting(section, key, value);
  }
  LinuxLibraryFolder& Folder() { return folder_; }

 private:
  LinuxLibraryFolder folder_;
  void* module_ = nullptr;
};

std::vector<int> FindResults(const SimulatedReader& reader, int count) {
  std::vector<int> results;
  for (int i = 0; i < count; ++i) results.push_back(reader.Find());
  return results;
}

TEST(SimulatedReaderFaults, TimingDelaysOnlyTheNamedEntryPoint) {
  SimulatedReader reader;
  reader.Set("Timing", "SDT_StartFindIDCard", "300");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(kFound, reader.Find());
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
  reader.Set("Timing", "SDT_StartFindIDCard", nullptr);
  EXPECT_EQ(kFound, reader.Find());
}

struct RemovalCase {
  const char* after;
  int find, select, read, appended, position;
};

// The card leaves as the named call returns: that call still answers for the card, every later
// card call answers as with no card, and the position query says none lies there.
TEST(SimulatedReaderFaults, RemoveCardAfterTakesTheCardAwayAsTheCallReturns) {
  const RemovalCase cases[] = {
      {"SDT_StartFindIDCard", kFound, kNotSelected, kNoCard, kNoCard, 0},
      {"SDT_SelectIDCard", kFound, kSuccess, kNoCard, kNoCard, 0},
      {"SDT_ReadBaseFPMsg", kFound, kSuccess, kSuccess, kNoCard, 0},
      {"SDT_ReadNewAppMsg", kFound, kSuccess, kSuccess, kSuccess, 0},
  };
  for (const RemovalCase& c : cases) {
    SimulatedReader reader;
    reader.Set("Faults", "RemoveCardAfter", c.after);
    EXPECT_EQ(c.find, reader.Find()) << c.after;
    EXPECT_EQ(c.select, reader.Select()) << c.after;
    EXPECT_EQ(c.read, reader.Read()) << c.after;
    EXPECT_EQ(c.appended, reader.AppendedAddress()) << c.after;
    int position = -1;
    EXPECT_EQ(kSuccess, reader.Position(position));
    EXPECT_EQ(c.position, position) << c.after;
    EXPECT_EQ(kNoCard, reader.Find()) << "the card stays away: " << c.after;
  }
}

TEST(SimulatedReaderFaults, ARemovedCardComesBackWhenItIsPlacedAgain) {
  SimulatedReader reader;
  reader.Set("Faults", "RemoveCardAfter", "SDT_StartFindIDCard");
  EXPECT_EQ(kFound, reader.Find());
  EXPECT_EQ(kNoCard, reader.Find());
  reader.Set("Results", "SDT_SwitchAntenna", "144");
  EXPECT_EQ(kNoCard, reader.Find()) << "another setting does not put the card back";
  reader.Set("Card", "Present", "0");
  reader.Set("Faults", "RemoveCardAfter", nullptr);
  reader.Set("Card", "Present", "1");
  EXPECT_EQ(kFound, reader.Find());
  EXPECT_EQ(kFound, reader.Find());
}

TEST(SimulatedReaderFaults, UnpluggedFailsTheOpenAndEveryCallOnTheOpenPortUntilPluggedIn) {
  SimulatedReader reader;
  ASSERT_EQ(kSuccess, reader.Open());
  reader.Set("Faults", "Unplugged", "1");
  EXPECT_EQ(kPortFailed, reader.Open());
  EXPECT_EQ(kNotAnswering, reader.SecurityModule());
  EXPECT_EQ(kNotAnswering, reader.Find());
  EXPECT_EQ(kNotAnswering, reader.Select());
  EXPECT_EQ(kNotAnswering, reader.Read());
  EXPECT_EQ(kNotAnswering, reader.AppendedAddress());
  int position = -1;
  EXPECT_EQ(kNotAnswering, reader.Position(position));
  EXPECT_EQ(kNotAnswering, reader.Close());
  reader.Set("Faults", "Unplugged", "0");
  EXPECT_EQ(kSuccess, reader.Open());
  EXPECT_EQ(kFound, reader.Find());
  EXPECT_EQ(kSuccess, reader.Read());
}

TEST(SimulatedReaderFaults, FailRateFailsCardCallsAsOftenAsItSaysAndFailSeedRepeatsThem) {
  SimulatedReader reader;
  reader.Set("Faults", "FailSeed", "7");
  reader.Set("Faults", "FailRate", "0.25");
  const std::vector<int> first = FindResults(reader, 400);
  int failed = 0;
  for (int result : first) {
    EXPECT_TRUE(result == kFound || result == kNoCard) << result;
    failed += result == kNoCard;
  }
  EXPECT_GT(failed, 50);
  EXPECT_LT(failed, 150);
  EXPECT_EQ(kSuccess, reader.SecurityModule()) << "not a card call";
  reader.Set("Faults", "FailSeed", "8");
  EXPECT_NE(first, FindResults(reader, 400));
  reader.Set("Faults", "FailSeed", "7");
  EXPECT_EQ(first, FindResults(reader, 400));

  reader.Set("Faults", "FailRate", "1");
  EXPECT_EQ(kNoCard, reader.Find());
  EXPECT_EQ(kNotSelected, reader.Select());
  EXPECT_EQ(kNoCard, reader.Read());
  EXPECT_EQ(kNoCard, reader.AppendedAddress());
  reader.Set("Faults", "FailRate", "0");
  EXPECT_EQ(std::vector<int>(50, kFound), FindResults(reader, 50));
}

TEST(SimulatedReaderFaults, HangInBlocksTheCallUntilTheKeyIsRemoved) {
  SimulatedReader reader;
  reader.Folder().TraceCalls();
  reader.Set("Faults", "HangIn", "SDT_ReadBaseFPMsg");
  EXPECT_EQ(kFound, reader.Find()) << "other calls answer";
  std::atomic<int> result{0};
  std::thread caller([&] { result = reader.Read(); });
  while (reader.Folder().CallsTo("SDT_ReadBaseFPMsg").empty()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(0, result.load()) << "the call answered while the key named it";
  // A fault set while the call hangs strikes in it once it goes on.
  reader.Set("Faults", "Unplugged", "1");
  reader.Set("Faults", "HangIn", nullptr);
  caller.join();
  EXPECT_EQ(kNotAnswering, result.load());
}

TEST(SimulatedReaderFaults, CrashInDiesWithASegmentationFault) {
  SimulatedReader reader;
  reader.Set("Faults", "CrashIn", "SDT_SelectIDCard");
  EXPECT_EQ(kFound, reader.Find());
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The sanitizers' own handler would turn the fault into a report and an exit code.
    signal(SIGSEGV, SIG_DFL);
    reader.Select();
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  ASSERT_TRUE(WIFSIGNALED(status)) << "exited with " << WEXITSTATUS(status);
  EXPECT_EQ(SIGSEGV, WTERMSIG(status));
  reader.Set("Faults", "CrashIn", nullptr);
  EXPECT_EQ(kSuccess, reader.Select());
}

}  // namespace
}  // namespace idmod::test
