// A host that loads the library, reads a card and frees the library again,
// over and over: every cycle unloads Idmod.dll and both module libraries, so
// a runtime that keeps a thread-local-storage slot or memory per load shows
// as a falling count of free slots or a growing commit charge.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Statistics.h"

namespace idmod::bench {

struct ReloadResult {
  int cycles = 0;
  int failedCycles = 0;
  size_t freeTlsBefore = 0;
  size_t freeTlsAfter = 0;
  int64_t privateBefore = 0;
  int64_t privateAfter = 0;
  double seconds = 0;
  Summary cycle;  // one load, open, mode-1 read, close and free, milliseconds
  Summary phases[5];  // each of those five alone
};

// Runs `cycles` load, open, mode-1 read, close and free cycles on the library
// installed in `folder`, after a few cycles that let the process settle.
// The library must not be loaded by anyone else meanwhile.
ReloadResult RunReloads(const std::wstring& folder, int cycles);

}  // namespace idmod::bench
