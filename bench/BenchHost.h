// What the benchmark needs from the platform it runs on: the library's export types, loading a
// library and finding its exports, the clock, files named by UTF-8 paths, the simulated reader's
// card, the process's counters and the floor. bench/win and bench/linux implement it; the runs and
// the report above it are written once.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#if defined(_WIN32)
#define IDMOD_BENCH_CALL __stdcall
#else
#define IDMOD_BENCH_CALL
#endif

namespace idmod::bench {

#if defined(_WIN32)
using Utf16Unit = wchar_t;
#else
using Utf16Unit = uint16_t;
#endif

using ReadContentFn = int(IDMOD_BENCH_CALL*)(int readMode);
using PortFn = int(IDMOD_BENCH_CALL*)(int port);
using NoArgumentFn = int(IDMOD_BENCH_CALL*)();
using WideFieldFn = int(IDMOD_BENCH_CALL*)(Utf16Unit* buffer, int* size);
using AnsiFieldFn = int(IDMOD_BENCH_CALL*)(char* buffer, int* size);
using BlockFieldFn = int(IDMOD_BENCH_CALL*)(unsigned char* buffer, int* size);

struct BenchSettings;
class BenchFloor;
class InstalledLibrary;

// A count of something a process can run out of, read before and after a run: a run that takes
// one and never gives it back loses one.
struct LeakCount {
  const char* line;        // "TLS slots lost"
  const char* beforeWord;  // "free before", or "before" for a count of those held
  const char* key;         // of the results file: KEY_before, KEY_after
  bool countsFree;         // counts what is left (lost = before - after), not what is held
  long (*count)();
};

// How this platform's report names its calls and counters.
struct HostTraits {
  const char* program;  // the host's name in its messages
  char separator;       // of paths
  // The library first, then the simulated reader module in both flavours and the photo decoder.
  std::array<const char*, 4> builtLibraries;
  const char* moduleFile;  // the reader module the library loads for the USB port
  const char* loadCall;
  const char* freeCall;
  const char* freeVerb;      // "free", "unload"
  const char* memoryName;    // "private bytes"
  const char* memoryGrowth;  // "private bytes growth"
  const char* memoryTrend;   // "private bytes trend"
  const char* memoryKey;     // of the results file
  LeakCount reloadLeak;
  LeakCount enduranceLeak;
  bool reloadTarget;  // whether a load plus first read has a target here
  bool coldStarts;    // whether the host starts new processes for their first read
};
const HostTraits& Host();

void* LoadLibraryAt(const std::string& path);
void* FindExport(void* library, const char* name);
void FreeLoadedLibrary(void* library);
// Why the last load failed, or empty.
std::string LoadProblem();
// A monotonic clock in milliseconds.
double NowMilliseconds();

std::string ExecutableFolder();
std::string FullPath(const std::string& path);
bool PathExists(const std::string& path);
bool FolderIsEmpty(const std::string& path);
void RemoveTree(const std::string& path);
// Creates the folder and any missing folders above it.
void MakeFolders(const std::string& path);
bool CopyOneFile(const std::string& from, const std::string& to);
std::vector<uint8_t> ReadWholeFile(const std::string& path);
bool WriteWholeFile(const std::string& path, const std::string& bytes);
// Puts the sample card `sample` (cards/<sample>.card in `folder`) on the simulated reader.
void PutCardOnReader(const std::string& folder, const char* sample);

// What the process holds in memory of its own: the commit charge, or the anonymous resident set.
int64_t MemoryInUse();

// Held for the whole endurance run, e.g. a nearly full handle table; it says what it holds.
class EnduranceHold {
 public:
  virtual ~EnduranceHold() = default;
  virtual std::string Description() const = 0;
  virtual size_t Held() const = 0;
};
// Null when the platform holds nothing.
std::unique_ptr<EnduranceHold> HoldForEndurance(const BenchSettings& settings);

// Runs this program again with `arguments` and collects its standard output; false when it
// could not start or did not exit with 0.
bool RunSelf(const std::vector<std::string>& arguments, std::string& output);

// The floor of a read on this platform, for the library `library` has open.
std::unique_ptr<BenchFloor> MakeFloor(const InstalledLibrary& library);

// The benchmark: parses the options, runs every part and prints the report. The platforms'
// entry points call it with their arguments as UTF-8.
int RunBench(int argc, char** argv);

}  // namespace idmod::bench
