// The parts of the Linux benchmark, each run on the installed library: reads of every card kind
// against their floors, the accessors, the endurance run, reloads, and cold starts in new
// processes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CardKinds.h"
#include "LinuxLibrary.h"
#include "LinuxReadFloor.h"
#include "Statistics.h"

namespace idmod::bench {

struct LinuxBenchSettings {
  int warmupReads = 20;
  int timedReads = 200;
  long textAccessorCalls = 2000000;
  long blockAccessorCalls = 20000;
  int enduranceReads = 10000;
  int reloadCycles = 1000;
  int coldStarts = 20;
  std::string samplesFolder;
  std::string libraryFolder;
  std::string templateFolder;
  std::string fontFile;
  std::string resultsPath;
};

struct LinuxReadRow {
  const CardKindCase* kind = nullptr;
  int mode = 0;
  Summary read;
  Summary floor;
  Summary module;
  int failedReads = 0;
  int failedFloors = 0;
};

struct LinuxAccessorRow {
  std::string name;
  const char* buffer = "heap";  // "heap" or "stack"
  bool textAccessor = false;
  long calls = 0;
  long delivered = 0;
  double callsPerSecond = 0;
};

struct LinuxEndurance {
  int reads = 0;
  int failedReads = 0;
  int faceChecks = 0;
  int faceChecksFailed = 0;
  long descriptorsBefore = 0;
  long descriptorsAfter = 0;
  int64_t memoryBefore = 0;  // RssAnon, bytes
  int64_t memoryAfter = 0;
  std::vector<int64_t> memoryTrend;
  std::string lastKind;
  bool lastFieldsRight = false;
  bool lastFilesRight = false;
  double seconds = 0;
  std::string problem;
};

struct LinuxReloads {
  int cycles = 0;
  int failedCycles = 0;
  Summary cycle;  // load, open, mode-1 read, close and unload, milliseconds
  Summary phases[5];  // each of those five alone
  long descriptorsBefore = 0;
  long descriptorsAfter = 0;
  int64_t memoryBefore = 0;
  int64_t memoryAfter = 0;
  double seconds = 0;
};

struct LinuxColdStarts {
  int processes = 0;
  int failed = 0;
  Summary load;   // dlopen and RDK_InitComm
  Summary first;  // the process's first mode-1 read
  Summary warm;   // its second
};

struct LinuxFigures {
  std::vector<LinuxReadRow> reads;
  std::vector<LinuxAccessorRow> accessors;
  int64_t memoryBeforeReads = 0;
  int64_t memoryAfterReads = 0;
  LinuxEndurance endurance;
  LinuxReloads reloads;
  LinuxColdStarts coldStarts;
  int faceMatches = 0;  // faces the floor drew byte for byte as the read did
  int faceCompared = 0;
  int jpegsMatched = 0;       // face JPEGs byte for byte the read's
  int photoJpegsMatched = 0;  // of one photo JPEG per card kind
};

std::vector<LinuxReadRow> BenchmarkLinuxReads(LinuxLibrary& library, LinuxReadFloor& floor,
                                              const LinuxBenchSettings& settings,
                                              LinuxFigures& figures);
std::vector<LinuxAccessorRow> MeasureLinuxAccessors(const LinuxLibrary& library,
                                                    const LinuxBenchSettings& settings);
LinuxEndurance RunLinuxEndurance(LinuxLibrary& library, const LinuxBenchSettings& settings);
LinuxReloads RunLinuxReloads(const std::string& folder, int cycles);
LinuxColdStarts RunColdStarts(const std::string& folder, int processes);
// The child's side of a cold start: loads, opens and reads twice, prints its three times.
int ColdStartChild(const std::string& folder);

int64_t AnonymousMemory();
long OpenDescriptors();

}  // namespace idmod::bench
