// A host that loads the library, reads a card and frees the library again, over and over: every
// cycle unloads the library and both module libraries, so a runtime that keeps a thread-local
// storage slot, a descriptor or memory per load shows as a falling count of free slots, a
// growing count of descriptors or growing memory. And new processes, each loading the library
// and reading twice: what a host's first read costs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Statistics.h"

namespace idmod::bench {

struct ReloadResult {
  int cycles = 0;
  int failedCycles = 0;
  long countBefore = 0;  // Host().reloadLeak
  long countAfter = 0;
  int64_t memoryBefore = 0;
  int64_t memoryAfter = 0;
  double seconds = 0;
  Summary cycle;      // one load, open, mode-1 read, close and free, milliseconds
  Summary phases[5];  // each of those five alone
};

// Runs `cycles` load, open, mode-1 read, close and free cycles on the library at `path`, after a
// few cycles that let the process settle. The library must not be loaded by anyone else
// meanwhile.
ReloadResult RunReloads(const std::string& path, int cycles);

struct ColdStartResult {
  int processes = 0;
  int failed = 0;
  Summary load;   // load and open
  Summary first;  // the first mode-1 read
  Summary warm;   // the second
};

// Starts `processes` new processes of this program, each running ColdStartChild.
ColdStartResult RunColdStarts(const std::string& path, int processes);
// In a new process: loads the library at `path`, opens the port and reads twice in mode 1,
// printing the three times; 0 when all went well.
int ColdStartChild(const std::string& path);
constexpr char kColdStartFlag[] = "--cold-read";

}  // namespace idmod::bench
