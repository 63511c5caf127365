// Thousands of mode-1 reads cycling the four card kinds (on Windows with the GDI handle table
// nearly full): a read that leaked a GDI object or a descriptor would show in the platform's
// count, a read that leaked memory in the process's memory, and the last read must still deliver
// the right card.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "BenchSettings.h"
#include "InstalledLibrary.h"

namespace idmod::bench {

struct EnduranceResult {
  int reads = 0;
  int failedReads = 0;
  // Face and JPEG files compared with those of a read before the run.
  int faceChecks = 0;
  int faceChecksFailed = 0;
  std::string held;  // what the platform held through the run, e.g. a nearly full handle table
  size_t handlesHeld = 0;
  long countBefore = 0;  // Host().enduranceLeak
  long countAfter = 0;
  int64_t memoryBefore = 0;
  int64_t memoryAfter = 0;
  std::vector<int64_t> memoryTrend;  // at every tenth of the run
  std::string lastKind;
  bool lastFieldsRight = false;
  bool lastFilesRight = false;
  double seconds = 0;
  std::string problem;  // the run could not be set up
};

EnduranceResult RunEndurance(InstalledLibrary& library, const BenchSettings& settings);

}  // namespace idmod::bench
