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

bool Cycle(const std::wstring& library) {
  HMODULE module = LoadLibraryW(library.c_str());
  if (module == nullptr) return false;
  auto initComm =
      reinterpret_cast<PortFn>(reinterpret_cast<void*>(GetProcAddress(module, "RDK_InitComm")));
  auto read = reinterpret_cast<ReadContentFn>(
      reinterpret_cast<void*>(GetProcAddress(module, "RDK_Read_Content")));
  auto closeComm = reinterpret_cast<NoArgumentFn>(
      reinterpret_cast<void*>(GetProcAddress(module, "RDK_CloseComm")));
  const bool ok = initComm != nullptr && read != nullptr && closeComm != nullptr &&
                  initComm(1001) == 1 && read(1) == 1 && closeComm() == 1;
  FreeLibrary(module);
  return ok;
}

}  // namespace

ReloadResult RunReloads(const std::wstring& folder, int cycles) {
  ReloadResult result;
  const std::wstring library = folder + L"\\Idmod.dll";
  for (int i = 0; i < kSettlingCycles; ++i) Cycle(library);
  result.freeTlsBefore = test::FreeTlsSlots();
  result.privateBefore = test::PrivateBytes();
  Stopwatch watch;
  const int step = cycles >= 10 ? cycles / 10 : 1;
  std::vector<double> times;
  for (int i = 0; i < cycles; ++i) {
    Stopwatch cycle;
    if (!Cycle(library)) ++result.failedCycles;
    times.push_back(cycle.Milliseconds());
    if ((i + 1) % step == 0) Progress("reloads: %d of %d cycles", i + 1, cycles);
  }
  result.seconds = watch.Milliseconds() / 1000.0;
  result.cycles = cycles;
  result.cycle = Summarize(times);
  result.freeTlsAfter = test::FreeTlsSlots();
  result.privateAfter = test::PrivateBytes();
  return result;
}

}  // namespace idmod::bench
