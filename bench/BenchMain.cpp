// The benchmark host: installs the library with the simulated reader beside it, starts new
// processes for their first read (where the host does), reloads the library, times reads of
// every card kind against their floors, measures the accessors, runs the endurance soak and
// prints the figures. Exit code 0 when every read and check held, 2 when one did not, 1 when the
// run could not start; the timing targets are reported, never enforced.
#include <cstdio>
#include <cstring>

#include "AccessorThroughput.h"
#include "BenchFloor.h"
#include "BenchHost.h"
#include "BenchReport.h"
#include "BenchSettings.h"
#include "EnduranceRun.h"
#include "InstalledLibrary.h"
#include "Progress.h"
#include "ReadBenchmark.h"
#include "ReaderModuleShare.h"
#include "ReloadRun.h"

namespace idmod::bench {
namespace {

int Fail(const std::string& problem) {
  std::fprintf(stderr, "%s: %s\n", Host().program, problem.c_str());
  return 1;
}

}  // namespace

int RunBench(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], kColdStartFlag) == 0) return ColdStartChild(argv[2]);
  BenchSettings settings;
  settings.samplesFolder = IDMOD_SAMPLE_CARDS;
  settings.libraryFolder = ExecutableFolder() + Host().separator + ".." + Host().separator +
                           "bench-scratch" + Host().separator + "library";
  std::string problem;
  if (!ParseBenchSettings(argc, argv, settings, problem)) return Fail(problem);

  InstalledLibrary library(settings.libraryFolder, settings.samplesFolder);
  if (!library.Problem().empty()) return Fail(library.Problem());
  BenchFigures figures;
  // New processes first, while nothing of this one has warmed the page cache for them; then the
  // reloads, while no one else holds the library or its modules, so that every cycle unloads them.
  if (Host().coldStarts) {
    Progress("cold starts: %d new processes", settings.coldStarts);
    figures.coldStarts = RunColdStarts(library.LibraryPath(), settings.coldStarts);
  }
  Progress("reloads: load, read and free the library");
  figures.reloads = RunReloads(library.LibraryPath(), settings.reloadCycles);
  if (!library.Open()) return Fail(library.Problem());
  const std::unique_ptr<BenchFloor> floor = MakeFloor(library);
  ReaderModuleShare module(library.Folder());
  if (!floor->Problem().empty()) return Fail(floor->Problem());
  if (!module.Ready()) return Fail("no SDT_ read entry points");

  figures.memoryBeforeReads = MemoryInUse();
  figures.reads = BenchmarkReads(library, *floor, module, settings, figures.faces);
  library.PutCard(CardKinds()[0].label);
  library.Read(1);
  Progress("timing the accessors");
  figures.accessors = MeasureAccessors(library, settings);
  figures.memoryAfterReads = MemoryInUse();
  figures.endurance = RunEndurance(library, settings);

  PrintReport(stdout, settings, figures);
  std::fflush(stdout);
  if (!settings.resultsPath.empty() &&
      !WriteWholeFile(settings.resultsPath, ResultLines(figures))) {
    return Fail("cannot write " + settings.resultsPath);
  }
  return RunWasSound(figures) ? 0 : 2;
}

}  // namespace idmod::bench
