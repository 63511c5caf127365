// Elapsed time from the platform's monotonic clock, in milliseconds.
#pragma once

#include "BenchHost.h"

namespace idmod::bench {

class Stopwatch {
 public:
  Stopwatch() : start_(NowMilliseconds()) {}
  double Milliseconds() const { return NowMilliseconds() - start_; }

 private:
  double start_;
};

}  // namespace idmod::bench
