#include "ReloadRun.h"

#include <cstdio>
#include <vector>

#include "InstalledLibrary.h"
#include "Progress.h"
#include "Stopwatch.h"

namespace idmod::bench {
namespace {

constexpr int kSettlingCycles = 20;

// Each phase's milliseconds: load, open, read, close and free.
struct CycleTimes {
  double phases[5] = {};
};

template <class Fn>
Fn Entry(void* library, const char* name) {
  return reinterpret_cast<Fn>(FindExport(library, name));
}

bool Cycle(const std::string& path, CycleTimes& times) {
  Stopwatch load;
  void* library = LoadLibraryAt(path);
  times.phases[0] = load.Milliseconds();
  if (library == nullptr) return false;
  const auto initComm = Entry<PortFn>(library, "RDK_InitComm");
  const auto read = Entry<ReadContentFn>(library, "RDK_Read_Content");
  const auto closeComm = Entry<NoArgumentFn>(library, "RDK_CloseComm");
  bool ok = initComm != nullptr && read != nullptr && closeComm != nullptr;
  Stopwatch open;
  ok = ok && initComm(kUsbPort) == 1;
  times.phases[1] = open.Milliseconds();
  Stopwatch reading;
  ok = ok && read(1) == 1;
  times.phases[2] = reading.Milliseconds();
  Stopwatch close;
  ok = ok && closeComm() == 1;
  times.phases[3] = close.Milliseconds();
  Stopwatch free;
  FreeLoadedLibrary(library);
  times.phases[4] = free.Milliseconds();
  return ok;
}

}  // namespace

ReloadResult RunReloads(const std::string& path, int cycles) {
  ReloadResult result;
  CycleTimes times;
  for (int i = 0; i < kSettlingCycles; ++i) Cycle(path, times);
  const LeakCount& leak = Host().reloadLeak;
  result.countBefore = leak.count();
  result.memoryBefore = MemoryInUse();
  Stopwatch watch;
  const int step = cycles >= 10 ? cycles / 10 : 1;
  std::vector<double> cycleTimes;
  std::vector<double> phaseTimes[5];
  for (int i = 0; i < cycles; ++i) {
    Stopwatch cycle;
    if (!Cycle(path, times)) ++result.failedCycles;
    cycleTimes.push_back(cycle.Milliseconds());
    for (int phase = 0; phase < 5; ++phase) phaseTimes[phase].push_back(times.phases[phase]);
    if ((i + 1) % step == 0) Progress("reloads: %d of %d cycles", i + 1, cycles);
  }
  result.seconds = watch.Milliseconds() / 1000.0;
  result.cycles = cycles;
  result.cycle = Summarize(cycleTimes);
  for (int phase = 0; phase < 5; ++phase) result.phases[phase] = Summarize(phaseTimes[phase]);
  result.countAfter = leak.count();
  result.memoryAfter = MemoryInUse();
  return result;
}

int ColdStartChild(const std::string& path) {
  Stopwatch loading;
  void* library = LoadLibraryAt(path);
  const auto initComm = library ? Entry<PortFn>(library, "RDK_InitComm") : nullptr;
  const auto read = library ? Entry<ReadContentFn>(library, "RDK_Read_Content") : nullptr;
  if (initComm == nullptr || read == nullptr || initComm(kUsbPort) != 1) return 1;
  const double load = loading.Milliseconds();
  Stopwatch firstWatch;
  const int first = read(1);
  const double firstRead = firstWatch.Milliseconds();
  Stopwatch secondWatch;
  const int second = read(1);
  const double secondRead = secondWatch.Milliseconds();
  if (first != 1 || second != 1) return 1;
  std::printf("cold load=%.4f first=%.4f warm=%.4f\n", load, firstRead, secondRead);
  return 0;
}

ColdStartResult RunColdStarts(const std::string& path, int processes) {
  ColdStartResult result;
  std::vector<double> loads, firsts, warms;
  for (int i = 0; i < processes; ++i) {
    ++result.processes;
    std::string output;
    double load = 0, first = 0, warm = 0;
    if (!RunSelf({kColdStartFlag, path}, output) ||
        std::sscanf(output.c_str(), "cold load=%lf first=%lf warm=%lf", &load, &first, &warm) !=
            3) {
      ++result.failed;
      continue;
    }
    loads.push_back(load);
    firsts.push_back(first);
    warms.push_back(warm);
  }
  result.load = Summarize(loads);
  result.first = Summarize(firsts);
  result.warm = Summarize(warms);
  return result;
}

}  // namespace idmod::bench
