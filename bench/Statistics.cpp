/*
 * Sorts its own copy of the samples and picks the median and the 95th percentile by position; no
 * samples give zeros.
 */
#include "Statistics.h"

#include <algorithm>
#include <cmath>

namespace idmod::bench {

Summary Summarize(std::vector<double> samples) {
  Summary summary;
  summary.count = samples.size();
  if (samples.empty()) return summary;
  std::sort(samples.begin(), samples.end());
  const size_t n = samples.size();
  summary.median = n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
  // For 10 samples, 9.5 rounds up to rank 10, index 9.
  const size_t rank = static_cast<size_t>(std::ceil(0.95 * static_cast<double>(n)));
  summary.p95 = samples[std::max<size_t>(rank, 1) - 1];
  return summary;
}

}  // namespace idmod::bench
