// Summaries of timed samples: the median and the 95th percentile (nearest rank).
#pragma once

#include <cstddef>
#include <vector>

namespace idmod::bench {

struct Summary {
  size_t count = 0;
  double median = 0;
  double p95 = 0;
};

Summary Summarize(std::vector<double> samples);

}  // namespace idmod::bench
