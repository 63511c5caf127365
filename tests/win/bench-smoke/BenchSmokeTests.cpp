// The benchmark host, run as scripts/bench runs it but with a few reads of each card kind: it
// must finish cleanly and report every figure, each one making sense. How fast anything is, is
// not judged here.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "LibraryFolder.h"

namespace idmod::test {
namespace {

using Figures = std::map<std::string, std::string>;

// Lines stay in a vector in file order because one section name can occur many times, as "read"
// does for each kind and mode.
struct BenchRun {
  DWORD exitCode = 0;
  std::vector<std::pair<std::string, Figures>> lines;  // first word, then its key=value pairs

  std::vector<Figures> All(const std::string& section) const {
    std::vector<Figures> found;
    for (const auto& [name, figures] : lines) {
      if (name == section) found.push_back(figures);
    }
    return found;
  }
};

// A missing figure gives -1, which fails a check for zero or for a positive number. Text that does
// not start with a number makes std::stod throw.
double Number(const Figures& figures, const std::string& key) {
  const auto found = figures.find(key);
  return found == figures.end() ? -1 : std::stod(found->second);
}

// The process id keeps runs that overlap apart. CreateDirectoryW makes only the last folder of a
// path, so test-scratch is created first; its result is not looked at because the folder may
// already be there.
std::wstring ScratchFolder() {
  const std::wstring folder = BuildBinFolder() + L"\\..\\test-scratch\\bench-smoke-" +
                              std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW((BuildBinFolder() + L"\\..\\test-scratch").c_str(), nullptr);
  CreateDirectoryW(folder.c_str(), nullptr);
  return folder;
}

// Runs idmod_bench.exe from the bin folder and reads back its results file.
BenchRun RunBench(const std::wstring& scratch, const std::wstring& arguments) {
  BenchRun run;
  const std::wstring results = scratch + L"\\results.txt";
  // Not const, because CreateProcessW may write into the command line buffer. The paths are quoted
  // so that spaces in them do not split an argument.
  std::wstring command = L"\"" + BuildBinFolder() + L"\\idmod_bench.exe\" " + arguments +
                         L" --folder \"" + scratch + L"\\library\" --results \"" + results + L"\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    // ADD_FAILURE records the failure and carries on; the ASSERT macros cannot be used in a
    // function that returns a value.
    ADD_FAILURE() << "cannot start idmod_bench.exe";
    return run;
  }
  // A guard against a hung host, far beyond what the few reads take.
  if (WaitForSingleObject(process.hProcess, 10 * 60 * 1000) != WAIT_OBJECT_0) {
    // A nonzero code, so that a host that had to be stopped does not pass for one that ended with
    // 0.
    TerminateProcess(process.hProcess, 3);
    ADD_FAILURE() << "idmod_bench.exe did not finish";
  }
  GetExitCodeProcess(process.hProcess, &run.exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);

  // Read only after the wait, when the host is no longer writing its results.
  const std::vector<uint8_t> bytes = ReadFileBytes(results);
  std::istringstream text(std::string(bytes.begin(), bytes.end()));
  std::string line;
  while (std::getline(text, line)) {
    // The first word names the section and the rest are split at their first equals sign: "read
    // kind=resident mode=1" becomes section "read" with kind and mode as keys. Words without an
    // equals sign are skipped, and a repeated key keeps its last value.
    std::istringstream words(line);
    std::string section;
    words >> section;
    Figures figures;
    std::string pair;
    while (words >> pair) {
      const size_t equals = pair.find('=');
      if (equals != std::string::npos) figures[pair.substr(0, equals)] = pair.substr(equals + 1);
    }
    run.lines.emplace_back(section, figures);
  }
  return run;
}

// The host runs once for the whole suite and the tests only read the shared result, so their order
// does not matter. The counts passed here, such as 3 reads, 8 endurance reads and 5 reloads, are
// the ones the tests expect back and must be changed together with them.
class BenchSmoke : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = new std::wstring(ScratchFolder());
    run_ = new BenchRun(RunBench(*scratch_,
                                 L"--warmup 1 --reads 3 --text-calls 2000 --block-calls 50 "
                                 L"--endurance 8 --reloads 5"));
  }
  static void TearDownTestSuite() {
    // The folder goes first, while scratch_ still holds its path.
    DeleteTree(*scratch_);
    delete run_;
    delete scratch_;
  }
  static std::wstring* scratch_;
  static BenchRun* run_;
};

std::wstring* BenchSmoke::scratch_ = nullptr;
BenchRun* BenchSmoke::run_ = nullptr;

TEST_F(BenchSmoke, HostFinishesWithEveryReadAndCheckSound) { EXPECT_EQ(0u, run_->exitCode); }

TEST_F(BenchSmoke, EveryKindAndModeIsTimedAgainstItsFloor) {
  const char* const kinds[] = {"resident", "foreign-old", "permit-hk", "foreign-new"};
  const std::vector<Figures> rows = run_->All("read");
  // Four kinds times three modes. With the search below finding a row for each pair, this count
  // leaves no room for duplicates or extra rows.
  ASSERT_EQ(12u, rows.size());
  for (const char* kind : kinds) {
    for (int mode : {1, 3, 4}) {
      SCOPED_TRACE(std::string(kind) + " mode " + std::to_string(mode));
      // Points into rows, which is not changed while the pointer is in use.
      const Figures* row = nullptr;
      for (const Figures& candidate : rows) {
        if (candidate.at("kind") == kind && candidate.at("mode") == std::to_string(mode)) {
          row = &candidate;
        }
      }
      ASSERT_NE(nullptr, row);
      EXPECT_EQ(3, Number(*row, "reads"));
      EXPECT_EQ(0, Number(*row, "failed"));
      EXPECT_GT(Number(*row, "median"), 0);
      EXPECT_GE(Number(*row, "p95"), Number(*row, "median"));
      EXPECT_GT(Number(*row, "module"), 0);
      // Modes 1 and 3 have a floor; mode 4 has none.
      EXPECT_EQ(mode == 4 ? 0 : 3, Number(*row, "floors"));
      if (mode != 4) {
        EXPECT_GT(Number(*row, "floor"), 0);
        EXPECT_GT(Number(*row, "ratio"), 0);
        EXPECT_GT(Number(*row, "net"), 0);
        // Both are above zero, and net has to come out strictly below ratio.
        EXPECT_LT(Number(*row, "net"), Number(*row, "ratio"));
      }
    }
  }
}

TEST_F(BenchSmoke, AccessorsDeliverOnEveryCallIntoHeapAndStackBuffers) {
  const std::vector<Figures> rows = run_->All("accessor");
  ASSERT_EQ(6u, rows.size());
  // Expected calls by accessor and buffer: the four name rows take the --text-calls value and the
  // two image rows the --block-calls value.
  const std::map<std::pair<std::string, std::string>, double> calls = {
      {{"GetPeopleNameU", "heap"}, 2000},  {{"GetPeopleNameU", "stack"}, 2000},
      {{"GetPeopleName", "heap"}, 2000},   {{"GetPeopleName", "stack"}, 2000},
      {{"GetBMPData", "heap"}, 50},        {{"Getbase64JpgData", "heap"}, 50}};
  std::set<std::pair<std::string, std::string>> seen;
  for (const Figures& row : rows) {
    const std::pair<std::string, std::string> key(row.at("name"), row.at("buffer"));
    SCOPED_TRACE(key.first + " " + key.second);
    // Stops before calls.at below, which would throw for an unexpected pair.
    ASSERT_EQ(1u, calls.count(key));
    seen.insert(key);
    EXPECT_EQ(calls.at(key), Number(row, "calls"));
    EXPECT_EQ(Number(row, "calls"), Number(row, "delivered"));
    EXPECT_GT(Number(row, "rate"), 0);
  }
  // Six rows could still repeat one pair and lack another; the set of distinct pairs rules that
  // out.
  EXPECT_EQ(calls.size(), seen.size());
}

// The floor draws the texts, fonts, places and photo of the read and encodes the same JPEGs: a
// floor that did less would make the ratio flatter the library.
TEST_F(BenchSmoke, TheFloorDrawsTheFacesTheReadDraws) {
  const std::vector<Figures> faces = run_->All("faces");
  ASSERT_EQ(1u, faces.size());
  // Pinning compared to 8 first gives the equalities below their meaning: two missing figures
  // would both read as -1 and match.
  EXPECT_EQ(8, Number(faces[0], "compared"));
  EXPECT_EQ(Number(faces[0], "compared"), Number(faces[0], "matched"));
  EXPECT_EQ(Number(faces[0], "compared"), Number(faces[0], "jpegs_matched"));
  EXPECT_EQ(4, Number(faces[0], "photo_jpegs_matched"));
}

// Asks only that both figures are there and positive; growth between them is not judged.
TEST_F(BenchSmoke, PrivateBytesAreReported) {
  const std::vector<Figures> memory = run_->All("memory");
  ASSERT_EQ(1u, memory.size());
  EXPECT_GT(Number(memory[0], "before"), 0);
  EXPECT_GT(Number(memory[0], "after"), 0);
}

TEST_F(BenchSmoke, EnduranceRunsWithTheHandleTableFullAndLeaksNothing) {
  const std::vector<Figures> endurance = run_->All("endurance");
  ASSERT_EQ(1u, endurance.size());
  const Figures& run = endurance[0];
  EXPECT_EQ(1, Number(run, "ran"));
  EXPECT_EQ(8, Number(run, "reads"));
  EXPECT_EQ(0, Number(run, "failed"));
  // Shows that the reads ran under handle pressure; without it, the unchanged free count below
  // would say little.
  EXPECT_GT(Number(run, "held"), 10000) << "the GDI handle table was not filled";
  EXPECT_EQ(Number(run, "free_before"), Number(run, "free_after"));
  EXPECT_GT(Number(run, "private_before"), 0);
  EXPECT_GE(Number(run, "checks"), 1);
  EXPECT_EQ(0, Number(run, "checks_failed"));
  EXPECT_EQ(1, Number(run, "last_fields"));
  EXPECT_EQ(1, Number(run, "last_files"));
}

// Each cycle loads and frees the library and both module libraries; none
// may keep a thread-local-storage slot.
TEST_F(BenchSmoke, ReloadCyclesAreReportedAndKeepNoTlsSlot) {
  const std::vector<Figures> reloads = run_->All("reloads");
  ASSERT_EQ(1u, reloads.size());
  EXPECT_EQ(5, Number(reloads[0], "cycles"));
  EXPECT_EQ(0, Number(reloads[0], "failed"));
  EXPECT_GT(Number(reloads[0], "median"), 0);
  // Also rejects a missing figure, which would read as -1 on both sides of the comparison that
  // follows.
  EXPECT_GT(Number(reloads[0], "tls_before"), 0);
  EXPECT_EQ(Number(reloads[0], "tls_before"), Number(reloads[0], "tls_after"));
  EXPECT_GT(Number(reloads[0], "private_before"), 0);
}

}  // namespace
}  // namespace idmod::test
