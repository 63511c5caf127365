// The run's figures as one table for people, and as "key=value" lines for the CI smokes and the
// summary of scripts/bench --arch all.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "AccessorThroughput.h"
#include "BenchSettings.h"
#include "EnduranceRun.h"
#include "ReadBenchmark.h"
#include "ReloadRun.h"

namespace idmod::bench {

struct BenchFigures {
  std::vector<ReadRow> reads;
  std::vector<AccessorRow> accessors;
  int64_t memoryBeforeReads = 0;
  int64_t memoryAfterReads = 0;
  EnduranceResult endurance;
  ReloadResult reloads;
  ColdStartResult coldStarts;  // processes 0 where the host starts none
  FaceAgreement faces;
};

// The targets: reads at most this many times their floor, text accessors at least this many
// calls per second, growth under a mebibyte.
constexpr double kFloorRatioTarget = 1.25;
constexpr double kTextCallsTarget = 1e6;
constexpr double kStackTextCallsTarget = 1e7;
// A load, open, read and free cycle at most this many times a warm mode-1 read.
constexpr double kReloadRatioTarget = 1.3;
// A new process's first mode-1 read, milliseconds.
constexpr double kFirstReadTarget = 8.0;
constexpr int64_t kGrowthTarget = 1 << 20;

void PrintReport(std::FILE* out, const BenchSettings& settings, const BenchFigures& figures);
std::string ResultLines(const BenchFigures& figures);
// True when every read was delivered and every check of the runs held.
bool RunWasSound(const BenchFigures& figures);

}  // namespace idmod::bench
