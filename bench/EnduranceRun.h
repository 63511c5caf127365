// Thousands of mode-1 reads cycling the four card kinds with wine's GDI handle table nearly
// full: a read that leaked one GDI object would soon make faces fail, a read that leaked memory
// would show in the private bytes, and the last read must still deliver the right card.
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
  // Face and JPEG files compared with those of a read before the table was filled.
  int faceChecks = 0;
  int faceChecksFailed = 0;
  size_t handlesHeld = 0;
  size_t freeHandlesBefore = 0;
  size_t freeHandlesAfter = 0;
  int64_t privateBefore = 0;
  int64_t privateAfter = 0;
  std::vector<int64_t> privateTrend;  // at every tenth of the run
  std::string lastKind;
  bool lastFieldsRight = false;
  bool lastFilesRight = false;
  double seconds = 0;
  std::string problem;  // the run could not be set up
};

EnduranceResult RunEndurance(InstalledLibrary& library, const BenchSettings& settings);

}  // namespace idmod::bench
