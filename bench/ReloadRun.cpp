#include "ReloadRun.h"

#include <windows.h>

#include <vector>

#include "InstalledLibrary.h"
#include "ProcessCounters.h"
#include "Progress.h"
#include "Stopwatch.h"

namespace idmod::bench {
namespace {

constexpr int kSettlingCycles = 20;

// Each phase's milliseconds: load, open, read, close and free.
struct CycleTimes {
  double phases[5] = {};
};

bool Cycle(const std::wstring& library, CycleTimes& times) {
  Stopwatch load;
  HMODULE module = LoadLibraryW(library.c_str());
  times.phases[0] = load.Milliseconds();
  if (module == nullptr) return false;
  auto initComm =
      reinterpret_cast<PortFn>(reinterpret_cast<void*>(GetProcAddress(module, "RDK_InitComm")));
  auto read = reinterpret_cast<ReadContentFn>(
      reinterpret_cast<void*>(GetProcAddress(module, "RDK_Read_Content")));
  auto closeComm = reinterpret_cast<NoArgumentFn>(
      reinterpret_cast<void*>(GetProcAddress(module, "RDK_CloseComm")));
  bool ok = initComm != nullptr && read != nullptr && closeComm != nullptr;
  Stopwatch open;
  ok = ok && initComm(1001) == 1;
  times.phases[1] = open.Milliseconds();
  Stopwatch reading;
  ok = ok && read(1) == 1;
  times.phases[2] = reading.Milliseconds();
  Stopwatch close;
  ok = ok && closeComm() == 1;
  times.phases[3] = close.Milliseconds();
  Stopwatch free;
  FreeLibrary(module);
  times.phases[4] = free.Milliseconds();
  return ok;
}

}  // namespace

ReloadResult RunReloads(const std::wstring& folder, int cycles) {
  ReloadResult result;
  const std::wstring library = folder + L"\\Idmod.dll";
  CycleTimes times;
  for (int i = 0; i < kSettlingCycles; ++i) Cycle(library, times);
  result.freeTlsBefore = test::FreeTlsSlots();
  result.privateBefore = test::PrivateBytes();
  Stopwatch watch;
  const int step = cycles >= 10 ? cycles / 10 : 1;
  std::vector<double> cycleTimes;
  std::vector<double> phaseTimes[5];
  for (int i = 0; i < cycles; ++i) {
    Stopwatch cycle;
    if (!Cycle(library, times)) ++result.failedCycles;
    cycleTimes.push_back(cycle.Milliseconds());
    for (int phase = 0; phase < 5; ++phase) phaseTimes[phase].push_back(times.phases[phase]);
    if ((i + 1) % step == 0) Progress("reloads: %d of %d cycles", i + 1, cycles);
  }
  result.seconds = watch.Milliseconds() / 1000.0;
  result.cycles = cycles;
  result.cycle = Summarize(cycleTimes);
  for (int phase = 0; phase < 5; ++phase) result.phases[phase] = Summarize(phaseTimes[phase]);
  result.freeTlsAfter = test::FreeTlsSlots();
  result.privateAfter = test::PrivateBytes();
  return result;
}

}  // namespace idmod::bench
