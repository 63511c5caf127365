// How much each part of the benchmark does; the defaults are the full run, the CI smoke asks for
// a few of each.
#pragma once

#include <string>

namespace idmod::bench {

struct BenchSettings {
  int warmupReads = 20;
  int timedReads = 200;
  long textAccessorCalls = 2000000;
  long blockAccessorCalls = 20000;
  int enduranceReads = 10000;
  int reloadCycles = 1000;
  int spareGdiHandles = 300;  // the Windows host's
  int coldStarts = 20;        // the Linux host's
  std::string samplesFolder;
  std::string libraryFolder;  // where the library is installed; laid out afresh
  std::string resultsPath;    // machine-readable figures; empty writes none
};

// Reads "--name value" pairs (UTF-8); false (with `problem`) on an unknown name or a bad value.
// Both hosts take every option, so that one command serves both; each ignores the other's.
bool ParseBenchSettings(int argc, char** argv, BenchSettings& settings, std::string& problem);

}  // namespace idmod::bench
