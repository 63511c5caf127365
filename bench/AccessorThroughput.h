// Calls per second of the accessors a host calls after every read, on the current card.
#pragma once

#include <string>
#include <vector>

#include "BenchSettings.h"
#include "InstalledLibrary.h"

namespace idmod::bench {

struct AccessorRow {
  std::string name;
  long calls = 0;
  long delivered = 0;  // calls that returned 1
  double callsPerSecond = 0;
  bool textAccessor = false;
  const char* buffer = "heap";  // "heap", or "stack": a local array of the calling thread
};

std::vector<AccessorRow> MeasureAccessors(const InstalledLibrary& library,
                                          const BenchSettings& settings);

}  // namespace idmod::bench
