// How long a soak runs: CI runs each at a smoke size that still shows the leaks it pins, and
// scripts/bench sets IDMOD_SOAK=full for the counts that show slower ones.
#pragma once

#include <cstdlib>
#include <cstring>

namespace idmod::test {

inline bool FullSoak() {
  const char* size = std::getenv("IDMOD_SOAK");
  return size != nullptr && std::strcmp(size, "full") == 0;
}

// `full` with IDMOD_SOAK=full, else `smoke`.
inline int SoakCount(int full, int smoke) { return FullSoak() ? full : smoke; }

}  // namespace idmod::test
