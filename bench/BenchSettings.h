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
  int spareGdiHandles = 300;
  std::wstring samplesFolder;
  std::wstring libraryFolder;  // where the library is installed; laid out afresh
  std::wstring resultsPath;    // machine-readable figures; empty writes none
};

// Reads "--name value" pairs; false (with `problem`) on an unknown name or a bad value.
bool ParseBenchSettings(int argc, wchar_t** argv, BenchSettings& settings, std::string& problem);

}  // namespace idmod::bench
