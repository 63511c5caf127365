// The benchmark host: installs Idmod.dll with the simulated reader beside it, times reads of every
// card kind against their floors, measures the accessors, runs the endurance soak and prints the
// figures. Exit code 0 when every read and check held, 2 when one did not, 1 when the run could
// not start; the timing targets are reported, never enforced.
#include <windows.h>

#include <cstdio>

#include "AccessorThroughput.h"
#include "BenchReport.h"
#include "BenchSettings.h"
#include "EnduranceRun.h"
#include "InstalledLibrary.h"
#include "ProcessCounters.h"
#include "Progress.h"
#include "ReadBenchmark.h"
#include "ReadFloor.h"
#include "ReaderModuleShare.h"
#include "ReloadRun.h"

using namespace idmod::bench;

int wmain(int argc, wchar_t** argv) {
  BenchSettings settings;
  settings.samplesFolder = L"" IDMOD_SAMPLE_CARDS;
  settings.libraryFolder = ExecutableFolder() + L"\\..\\bench-scratch\\library";
  std::string problem;
  if (!ParseBenchSettings(argc, argv, settings, problem)) {
    std::fprintf(stderr, "idmod_bench: %s\n", problem.c_str());
    return 1;
  }

  InstalledLibrary library(settings.libraryFolder, settings.samplesFolder);
  BenchFigures figures;
  // First, while no one else holds the library or its modules, so that every cycle unloads them.
  if (library.Problem().empty()) {
    library.PutCard(L"resident");
    Progress("reloads: load, read and free the library");
    figures.reloads = RunReloads(library.Folder(), settings.reloadCycles);
  }
  if (!library.Open()) {
    std::fprintf(stderr, "idmod_bench: %s\n", library.Problem().c_str());
    return 1;
  }
  ReadFloor floor(library.Module(), library.Folder());
  ReaderModuleShare module(library.Folder());
  if (!floor.Problem().empty() || !module.Ready()) {
    std::fprintf(stderr, "idmod_bench: %s\n",
                 floor.Problem().empty() ? "no SDT_ read entry points" : floor.Problem().c_str());
    return 1;
  }

  figures.privateBeforeReads = idmod::test::PrivateBytes();
  figures.reads = BenchmarkReads(library, floor, module, settings, figures.faces);
  library.PutCard(L"resident");
  library.Read(1);
  Progress("timing the accessors");
  figures.accessors = MeasureAccessors(library, settings);
  figures.privateAfterReads = idmod::test::PrivateBytes();
  figures.endurance = RunEndurance(library, settings);

  PrintReport(stdout, settings, figures);
  if (!settings.resultsPath.empty() && !WriteResults(settings.resultsPath, figures)) {
    std::fprintf(stderr, "idmod_bench: cannot write %s\n", Narrow(settings.resultsPath).c_str());
    return 1;
  }
  return RunWasSound(figures) ? 0 : 2;
}
