// The Linux benchmark host: installs libidmod.so with the simulated reader beside it, times
// reads of every card kind against their floors, measures the accessors, reloads the library,
// starts new processes for their first read, runs the endurance soak and prints the figures.
// Exit code 0 when every read and check held, 2 when one did not, 1 when the run could not
// start; the timing targets are reported, never enforced.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "LinuxBenchRuns.h"
#include "Progress.h"

using namespace idmod::bench;

namespace {

constexpr double kFloorRatioTarget = 1.25;
constexpr double kHeapCallsTarget = 1e6;
constexpr double kStackCallsTarget = 1e7;
constexpr double kFirstReadTarget = 8.0;
constexpr int64_t kGrowthTarget = 1 << 20;

const char* Verdict(bool met) { return met ? "met" : "MISSED"; }
double Mebibytes(int64_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }
double Ratio(const LinuxReadRow& row) {
  return row.floor.count > 0 && row.floor.median > 0 ? row.read.median / row.floor.median : 0;
}

// The ratio with the simulated module's own calls taken out of the read: what the library adds
// beside the floor when the module costs nothing.
double NetRatio(const LinuxReadRow& row) {
  return row.floor.count > 0 && row.floor.median > 0
             ? (row.read.median - row.module.median) / row.floor.median
             : 0;
}

bool ParseSettings(int argc, char** argv, LinuxBenchSettings& settings, std::string& problem) {
  struct CountOption {
    const char* name;
    long minimum;
    long* longValue;
    int* intValue;
  };
  const CountOption counts[] = {
      {"--warmup", 1, nullptr, &settings.warmupReads},
      {"--reads", 1, nullptr, &settings.timedReads},
      {"--text-calls", 1, &settings.textAccessorCalls, nullptr},
      {"--block-calls", 1, &settings.blockAccessorCalls, nullptr},
      {"--endurance", 1, nullptr, &settings.enduranceReads},
      {"--reloads", 1, nullptr, &settings.reloadCycles},
      {"--cold-starts", 1, nullptr, &settings.coldStarts},
  };
  for (int i = 1; i < argc; i += 2) {
    const std::string name = argv[i];
    if (i + 1 >= argc) {
      problem = "no value after " + name;
      return false;
    }
    const char* value = argv[i + 1];
    if (name == "--samples") {
      settings.samplesFolder = value;
      continue;
    }
    if (name == "--folder") {
      settings.libraryFolder = value;
      continue;
    }
    if (name == "--results") {
      settings.resultsPath = value;
      continue;
    }
    if (name == "--spare-gdi") continue;  // the Windows host's, so that one command serves both
    bool known = false;
    for (const CountOption& option : counts) {
      if (name != option.name) continue;
      known = true;
      char* end = nullptr;
      const long parsed = std::strtol(value, &end, 10);
      if (end == value || *end != '\0' || parsed < option.minimum ||
          (option.intValue && parsed > 1000000000)) {
        problem = "bad value for " + name + ": " + value;
        return false;
      }
      if (option.longValue) *option.longValue = parsed;
      if (option.intValue) *option.intValue = static_cast<int>(parsed);
    }
    if (!known) {
      problem = "unknown option " + name;
      return false;
    }
  }
  return true;
}

void PrintReport(std::FILE* out, const LinuxBenchSettings& settings, const LinuxFigures& f) {
  const LinuxReloads& reloads = f.reloads;
  const LinuxReadRow* warm = f.reads.empty() ? nullptr : &f.reads[0];
  std::fprintf(out, "reloads: %d cycles of load, open, mode-1 read, close and unload in %.0f s\n",
               reloads.cycles, reloads.seconds);
  std::fprintf(out, "  failed cycles           %d  (target 0: %s)\n", reloads.failedCycles,
               Verdict(reloads.failedCycles == 0));
  std::fprintf(out, "  descriptors left open   %ld  (%ld before, %ld after; target 0: %s)\n",
               reloads.descriptorsAfter - reloads.descriptorsBefore, reloads.descriptorsBefore,
               reloads.descriptorsAfter, Verdict(reloads.descriptorsAfter <= reloads.descriptorsBefore));
  std::fprintf(out, "  memory growth (RssAnon) %+.3f MiB  (%.2f -> %.2f MiB; target < 1 MiB: %s)\n",
               Mebibytes(reloads.memoryAfter - reloads.memoryBefore), Mebibytes(reloads.memoryBefore),
               Mebibytes(reloads.memoryAfter),
               Verdict(reloads.memoryAfter - reloads.memoryBefore < kGrowthTarget));
  std::fprintf(out, "  cycle median %.2f ms, p95 %.2f ms", reloads.cycle.median, reloads.cycle.p95);
  if (warm != nullptr && warm->read.median > 0) {
    std::fprintf(out, "; %.2f times a warm mode-1 read (%s, %.2f ms)", reloads.cycle.median / warm->read.median,
                 warm->kind->label, warm->read.median);
  }
  std::fprintf(out,
               "\n  medians: dlopen %.2f, RDK_InitComm %.2f, mode-1 read %.2f, RDK_CloseComm %.2f, "
               "dlclose %.2f ms\n\n",
               reloads.phases[0].median, reloads.phases[1].median, reloads.phases[2].median,
               reloads.phases[3].median, reloads.phases[4].median);

  const LinuxColdStarts& cold = f.coldStarts;
  std::fprintf(out, "cold starts: %d new processes, each loading the library and reading twice in mode 1; milliseconds\n",
               cold.processes);
  std::fprintf(out, "  load and open (dlopen, RDK_InitComm)  median %.2f  p95 %.2f\n", cold.load.median,
               cold.load.p95);
  std::fprintf(out, "  first mode-1 read                     median %.2f  p95 %.2f  (target %.0f: %s)\n",
               cold.first.median, cold.first.p95, kFirstReadTarget,
               Verdict(cold.first.count > 0 && cold.first.median <= kFirstReadTarget));
  std::fprintf(out, "  second mode-1 read                    median %.2f  p95 %.2f\n", cold.warm.median,
               cold.warm.p95);
  if (cold.warm.median > 0) {
    std::fprintf(out, "  load plus first read                  %.2f times the second read\n",
                 (cold.load.median + cold.first.median) / cold.warm.median);
  }
  std::fprintf(out, "  failed processes                      %d\n\n", cold.failed);

  std::fprintf(out, "RDK_Read_Content: %d timed reads per row after %d warm-up reads; milliseconds\n",
               settings.timedReads, settings.warmupReads);
  std::fprintf(out, "%-12s %4s %8s %8s %8s %8s %8s %7s %6s %6s %6s\n", "card kind", "mode",
               "median", "p95", "floor", "floor95", "module", "ratio", "target", "net", "failed");
  for (const LinuxReadRow& row : f.reads) {
    const int failed = row.failedReads + row.failedFloors;
    if (row.floor.count > 0) {
      const double ratio = Ratio(row);
      std::fprintf(out, "%-12s %4d %8.2f %8.2f %8.2f %8.2f %8.3f %7.3f %6s %6.3f %6d\n",
                   row.kind->label, row.mode, row.read.median, row.read.p95, row.floor.median,
                   row.floor.p95, row.module.median, ratio, Verdict(ratio <= kFloorRatioTarget),
                   NetRatio(row), failed);
    } else {
      std::fprintf(out, "%-12s %4d %8.2f %8.2f %8s %8s %8.3f %7s %6s %6s %6d\n", row.kind->label,
                   row.mode, row.read.median, row.read.p95, "-", "-", row.module.median, "-", "-",
                   "-", failed);
    }
  }
  std::fprintf(out, "floor: the platform work of the same read alone (of the read's %d faces it "
               "drew %d pixel for pixel and encoded %d byte for byte, and %d of %d photo JPEGs); "
               "module: the simulated reader's own calls; net: (median - module) / floor\n\n",
               f.faceCompared, f.faceMatches, f.jpegsMatched, f.photoJpegsMatched,
               f.faceCompared / 2);

  std::fprintf(out, "%-18s %6s %10s %10s %14s %6s\n", "accessor", "buffer", "calls", "delivered",
               "calls/s", "target");
  for (const LinuxAccessorRow& row : f.accessors) {
    const bool stack = std::strcmp(row.buffer, "stack") == 0;
    std::fprintf(out, "%-18s %6s %10ld %10ld %14.0f %6s\n", row.name.c_str(), row.buffer, row.calls,
                 row.delivered, row.callsPerSecond,
                 row.textAccessor
                     ? Verdict(row.callsPerSecond >= (stack ? kStackCallsTarget : kHeapCallsTarget))
                     : "-");
  }
  std::fprintf(out, "memory (RssAnon): %.2f MiB before the timed reads, %.2f MiB after (%+.3f MiB)\n\n",
               Mebibytes(f.memoryBeforeReads), Mebibytes(f.memoryAfterReads),
               Mebibytes(f.memoryAfterReads - f.memoryBeforeReads));

  const LinuxEndurance& run = f.endurance;
  if (!run.problem.empty()) {
    std::fprintf(out, "endurance: not run: %s\n", run.problem.c_str());
    return;
  }
  const int64_t growth = run.memoryAfter - run.memoryBefore;
  std::fprintf(out, "endurance: %d mode-1 reads cycling the four kinds in %.0f s\n", run.reads,
               run.seconds);
  std::fprintf(out, "  failed reads            %d  (target 0: %s)\n", run.failedReads,
               Verdict(run.failedReads == 0));
  std::fprintf(out, "  descriptors left open   %ld  (%ld before, %ld after; target 0: %s)\n",
               run.descriptorsAfter - run.descriptorsBefore, run.descriptorsBefore,
               run.descriptorsAfter, Verdict(run.descriptorsAfter <= run.descriptorsBefore));
  std::fprintf(out, "  memory growth (RssAnon) %+.3f MiB  (%.2f -> %.2f MiB; target < 1 MiB: %s)\n",
               Mebibytes(growth), Mebibytes(run.memoryBefore), Mebibytes(run.memoryAfter),
               Verdict(growth < kGrowthTarget));
  std::fprintf(out, "  memory trend            ");
  for (int64_t bytes : run.memoryTrend) std::fprintf(out, " %.2f", Mebibytes(bytes));
  std::fprintf(out, " MiB\n");
  std::fprintf(out, "  face file checks        %d of %d matched the reference faces\n",
               run.faceChecks - run.faceChecksFailed, run.faceChecks);
  std::fprintf(out, "  last read (%s)  fields %s, face files %s\n", run.lastKind.c_str(),
               run.lastFieldsRight ? "right" : "WRONG", run.lastFilesRight ? "right" : "WRONG");
}

bool WriteResults(const std::string& path, const LinuxFigures& f) {
  std::FILE* out = std::fopen(path.c_str(), "w");
  if (out == nullptr) return false;
  for (const LinuxReadRow& row : f.reads) {
    std::fprintf(out,
                 "read kind=%s mode=%d reads=%zu median=%.4f p95=%.4f floors=%zu floor=%.4f "
                 "module=%.4f ratio=%.4f net=%.4f failed=%d\n",
                 row.kind->label, row.mode, row.read.count, row.read.median, row.read.p95,
                 row.floor.count, row.floor.median, row.module.median, Ratio(row), NetRatio(row),
                 row.failedReads + row.failedFloors);
  }
  std::fprintf(out, "faces compared=%d matched=%d jpegs_matched=%d photo_jpegs_matched=%d\n",
               f.faceCompared, f.faceMatches, f.jpegsMatched, f.photoJpegsMatched);
  for (const LinuxAccessorRow& row : f.accessors) {
    std::fprintf(out, "accessor name=%s buffer=%s calls=%ld delivered=%ld rate=%.1f\n",
                 row.name.c_str(), row.buffer, row.calls, row.delivered, row.callsPerSecond);
  }
  std::fprintf(out, "memory before=%lld after=%lld\n", static_cast<long long>(f.memoryBeforeReads),
               static_cast<long long>(f.memoryAfterReads));
  const LinuxEndurance& run = f.endurance;
  std::fprintf(out,
               "endurance ran=%d reads=%d failed=%d checks=%d checks_failed=%d fd_before=%ld "
               "fd_after=%ld memory_before=%lld memory_after=%lld last_fields=%d last_files=%d\n",
               run.problem.empty() ? 1 : 0, run.reads, run.failedReads, run.faceChecks,
               run.faceChecksFailed, run.descriptorsBefore, run.descriptorsAfter,
               static_cast<long long>(run.memoryBefore), static_cast<long long>(run.memoryAfter),
               run.lastFieldsRight ? 1 : 0, run.lastFilesRight ? 1 : 0);
  const LinuxReloads& reloads = f.reloads;
  std::fprintf(out,
               "reloads cycles=%d failed=%d median=%.4f fd_before=%ld fd_after=%ld "
               "memory_before=%lld memory_after=%lld\n",
               reloads.cycles, reloads.failedCycles, reloads.cycle.median, reloads.descriptorsBefore,
               reloads.descriptorsAfter, static_cast<long long>(reloads.memoryBefore),
               static_cast<long long>(reloads.memoryAfter));
  const LinuxColdStarts& cold = f.coldStarts;
  std::fprintf(out, "cold processes=%d failed=%d load=%.4f first=%.4f warm=%.4f\n", cold.processes,
               cold.failed, cold.load.median, cold.first.median, cold.warm.median);
  return std::fclose(out) == 0;
}

bool RunWasSound(const LinuxFigures& f) {
  for (const LinuxReadRow& row : f.reads) {
    if (row.failedReads != 0 || row.failedFloors != 0) return false;
  }
  for (const LinuxAccessorRow& row : f.accessors) {
    if (row.delivered != row.calls) return false;
  }
  const LinuxEndurance& run = f.endurance;
  return f.reloads.failedCycles == 0 && f.reloads.descriptorsAfter <= f.reloads.descriptorsBefore &&
         f.coldStarts.failed == 0 && run.problem.empty() &&
         run.failedReads == 0 && run.faceChecksFailed == 0 && run.lastFieldsRight &&
         run.descriptorsAfter <= run.descriptorsBefore;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--cold-read") == 0) return ColdStartChild(argv[2]);
  LinuxBenchSettings settings;
  settings.samplesFolder = IDMOD_SAMPLE_CARDS;
  settings.templateFolder = IDMOD_TEMPLATE_FOLDER;
  settings.fontFile = IDMOD_FACE_FONT_FILE;
  settings.libraryFolder = ExecutableFolder() + "/../bench-scratch/library";
  std::string problem;
  if (!ParseSettings(argc, argv, settings, problem)) {
    std::fprintf(stderr, "idmod_bench_linux: %s\n", problem.c_str());
    return 1;
  }
  LinuxLibrary library(settings.libraryFolder, settings.samplesFolder);
  if (!library.Problem().empty()) {
    std::fprintf(stderr, "idmod_bench_linux: %s\n", library.Problem().c_str());
    return 1;
  }
  LinuxFigures figures;
  // New processes first, while nothing of this one has warmed the page cache for them.
  Progress("cold starts: %d new processes", settings.coldStarts);
  figures.coldStarts = RunColdStarts(library.Folder(), settings.coldStarts);
  Progress("reloads: load, read and unload the library");
  figures.reloads = RunLinuxReloads(library.Folder(), settings.reloadCycles);
  if (!library.Open()) {
    std::fprintf(stderr, "idmod_bench_linux: %s\n", library.Problem().c_str());
    return 1;
  }
  LinuxReadFloor floor(library.Folder(), settings.templateFolder, settings.fontFile);
  if (!floor.Problem().empty()) {
    std::fprintf(stderr, "idmod_bench_linux: %s\n", floor.Problem().c_str());
    return 1;
  }
  figures.memoryBeforeReads = AnonymousMemory();
  figures.reads = BenchmarkLinuxReads(library, floor, settings, figures);
  library.PutCard("resident");
  library.Read(1);
  Progress("timing the accessors");
  figures.accessors = MeasureLinuxAccessors(library, settings);
  figures.memoryAfterReads = AnonymousMemory();
  figures.endurance = RunLinuxEndurance(library, settings);

  PrintReport(stdout, settings, figures);
  if (!settings.resultsPath.empty() && !WriteResults(settings.resultsPath, figures)) {
    std::fprintf(stderr, "idmod_bench_linux: cannot write %s\n", settings.resultsPath.c_str());
    return 1;
  }
  return RunWasSound(figures) ? 0 : 2;
}
