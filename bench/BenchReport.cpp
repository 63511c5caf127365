#include "BenchReport.h"

#include <windows.h>

#include <string>

namespace idmod::bench {
namespace {

double Ratio(const ReadRow& row) {
  return row.floor.count > 0 && row.floor.median > 0 ? row.read.median / row.floor.median : 0;
}

// The ratio with the simulated module's own calls taken out of the read: what the library adds
// beside the floor when the module costs nothing.
double NetRatio(const ReadRow& row) {
  return row.floor.count > 0 && row.floor.median > 0
             ? (row.read.median - row.module.median) / row.floor.median
             : 0;
}

const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

double Mebibytes(int64_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

void PrintReads(std::FILE* out, const BenchSettings& settings, const BenchFigures& figures) {
  std::fprintf(out,
               "RDK_Read_Content: %d timed reads per row after %d warm-up reads; milliseconds\n",
               settings.timedReads, settings.warmupReads);
  std::fprintf(out, "%-12s %4s %8s %8s %8s %8s %8s %7s %6s %6s %6s\n", "card kind", "mode",
               "median", "p95", "floor", "floor95", "module", "ratio", "target", "net", "failed");
  for (const ReadRow& row : figures.reads) {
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
  std::fprintf(out,
               "floor: the platform work of the same read alone (of the read's %d faces it drew %d "
               "pixel for pixel and encoded %d byte for byte, and %d of %d photo JPEGs); module: "
               "the simulated reader's own calls within a read; net: (median - module) / floor\n\n",
               figures.faces.compared, figures.faces.matched, figures.faces.jpegsMatched,
               figures.faces.photoJpegsMatched, figures.faces.compared / 2);
}

void PrintAccessors(std::FILE* out, const BenchFigures& figures) {
  std::fprintf(out, "%-18s %6s %10s %10s %14s %6s\n", "accessor", "buffer", "calls", "delivered",
               "calls/s", "target");
  for (const AccessorRow& row : figures.accessors) {
    const double target =
        std::string(row.buffer) == "stack" ? kStackTextCallsTarget : kTextCallsTarget;
    std::fprintf(out, "%-18s %6s %10ld %10ld %14.0f %6s\n", row.name.c_str(), row.buffer,
                 row.calls, row.delivered, row.callsPerSecond,
                 row.textAccessor ? Verdict(row.callsPerSecond >= target) : "-");
  }
  std::fprintf(out,
               "private bytes: %.2f MiB before the timed reads, %.2f MiB after (%+.3f MiB)\n\n",
               Mebibytes(figures.privateBeforeReads), Mebibytes(figures.privateAfterReads),
               Mebibytes(figures.privateAfterReads - figures.privateBeforeReads));
}

void PrintEndurance(std::FILE* out, const BenchSettings& settings, const EnduranceResult& run) {
  if (!run.problem.empty()) {
    std::fprintf(out, "endurance: not run: %s\n", run.problem.c_str());
    return;
  }
  const int64_t growth = run.privateAfter - run.privateBefore;
  const size_t leaked = run.freeHandlesBefore > run.freeHandlesAfter
                            ? run.freeHandlesBefore - run.freeHandlesAfter
                            : 0;
  std::fprintf(out,
               "endurance: %d mode-1 reads cycling the four kinds in %.0f s, GDI handle table "
               "filled to %d spare (%zu held)\n",
               run.reads, run.seconds, settings.spareGdiHandles, run.handlesHeld);
  std::fprintf(out, "  failed reads            %d  (target 0: %s)\n", run.failedReads,
               Verdict(run.failedReads == 0));
  std::fprintf(out, "  GDI objects leaked      %zu  (%zu free before, %zu after; target 0: %s)\n",
               leaked, run.freeHandlesBefore, run.freeHandlesAfter, Verdict(leaked == 0));
  std::fprintf(out, "  private bytes growth    %+.3f MiB  (%.2f -> %.2f MiB; target < 1 MiB: %s)\n",
               Mebibytes(growth), Mebibytes(run.privateBefore), Mebibytes(run.privateAfter),
               Verdict(growth < kGrowthTarget));
  std::fprintf(out, "  private bytes trend     ");
  for (int64_t bytes : run.privateTrend) std::fprintf(out, " %.2f", Mebibytes(bytes));
  std::fprintf(out, " MiB\n");
  std::fprintf(out, "  face file checks        %d of %d matched the reference faces\n",
               run.faceChecks - run.faceChecksFailed, run.faceChecks);
  std::fprintf(out, "  last read (%s)  fields %s, face files %s\n", run.lastKind.c_str(),
               run.lastFieldsRight ? "right" : "WRONG", run.lastFilesRight ? "right" : "WRONG");
}

void PrintReloads(std::FILE* out, const ReloadResult& run, const std::vector<ReadRow>& reads) {
  const int64_t growth = run.privateAfter - run.privateBefore;
  const long lostSlots = static_cast<long>(run.freeTlsBefore) - static_cast<long>(run.freeTlsAfter);
  std::fprintf(out, "reloads: %d cycles of load, open, mode-1 read, close and free in %.0f s\n",
               run.cycles, run.seconds);
  std::fprintf(out, "  failed cycles           %d  (target 0: %s)\n", run.failedCycles,
               Verdict(run.failedCycles == 0));
  std::fprintf(out, "  TLS slots lost          %ld  (%zu free before, %zu after; target 0: %s)\n",
               lostSlots, run.freeTlsBefore, run.freeTlsAfter, Verdict(lostSlots <= 0));
  std::fprintf(out,
               "  private bytes growth    %+.3f MiB  (%.2f -> %.2f MiB; target < 1 MiB: %s)\n",
               Mebibytes(growth), Mebibytes(run.privateBefore), Mebibytes(run.privateAfter),
               Verdict(growth < kGrowthTarget));
  std::fprintf(out, "  cycle median %.2f ms, p95 %.2f ms", run.cycle.median, run.cycle.p95);
  // The warm read is the first row's: the resident card in mode 1, as each cycle reads it.
  if (!reads.empty() && reads[0].read.median > 0) {
    const double ratio = run.cycle.median / reads[0].read.median;
    std::fprintf(out, "; %.2f times a warm mode-1 read (%s, %.2f ms; target %.1f: %s)", ratio,
                 reads[0].kind->label, reads[0].read.median, kReloadRatioTarget,
                 Verdict(ratio <= kReloadRatioTarget));
  }
  std::fprintf(out,
               "\n  medians: LoadLibraryW %.2f, RDK_InitComm %.2f, first mode-1 read %.2f, "
               "RDK_CloseComm %.2f, FreeLibrary %.2f ms\n\n",
               run.phases[0].median, run.phases[1].median, run.phases[2].median,
               run.phases[3].median, run.phases[4].median);
}

}  // namespace

void PrintReport(std::FILE* out, const BenchSettings& settings, const BenchFigures& figures) {
  PrintReloads(out, figures.reloads, figures.reads);
  PrintReads(out, settings, figures);
  PrintAccessors(out, figures);
  PrintEndurance(out, settings, figures.endurance);
}

bool WriteResults(const std::wstring& path, const BenchFigures& figures) {
  std::string text;
  char line[512];
  for (const ReadRow& row : figures.reads) {
    std::snprintf(line, sizeof line,
                  "read kind=%s mode=%d reads=%zu median=%.4f p95=%.4f floors=%zu floor=%.4f "
                  "module=%.4f ratio=%.4f net=%.4f failed=%d\n",
                  row.kind->label, row.mode, row.read.count, row.read.median, row.read.p95,
                  row.floor.count, row.floor.median, row.module.median, Ratio(row), NetRatio(row),
                  row.failedReads + row.failedFloors);
    text += line;
  }
  for (const AccessorRow& row : figures.accessors) {
    std::snprintf(line, sizeof line,
                  "accessor name=%s buffer=%s calls=%ld delivered=%ld rate=%.1f\n",
                  row.name.c_str(), row.buffer, row.calls, row.delivered, row.callsPerSecond);
    text += line;
  }
  std::snprintf(line, sizeof line, "memory before=%lld after=%lld\n",
                static_cast<long long>(figures.privateBeforeReads),
                static_cast<long long>(figures.privateAfterReads));
  text += line;
  std::snprintf(line, sizeof line,
                "faces compared=%d matched=%d jpegs_matched=%d photo_jpegs_matched=%d\n",
                figures.faces.compared, figures.faces.matched, figures.faces.jpegsMatched,
                figures.faces.photoJpegsMatched);
  text += line;
  const EnduranceResult& run = figures.endurance;
  std::snprintf(line, sizeof line,
                "endurance ran=%d reads=%d failed=%d checks=%d checks_failed=%d held=%zu "
                "free_before=%zu free_after=%zu private_before=%lld private_after=%lld "
                "last_fields=%d last_files=%d\n",
                run.problem.empty() ? 1 : 0, run.reads, run.failedReads, run.faceChecks,
                run.faceChecksFailed, run.handlesHeld, run.freeHandlesBefore, run.freeHandlesAfter,
                static_cast<long long>(run.privateBefore), static_cast<long long>(run.privateAfter),
                run.lastFieldsRight ? 1 : 0, run.lastFilesRight ? 1 : 0);
  text += line;

  const ReloadResult& reloads = figures.reloads;
  std::snprintf(line, sizeof line,
                "reloads cycles=%d failed=%d median=%.4f tls_before=%zu tls_after=%zu "
                "private_before=%lld private_after=%lld\n",
                reloads.cycles, reloads.failedCycles, reloads.cycle.median, reloads.freeTlsBefore,
                reloads.freeTlsAfter,
                static_cast<long long>(reloads.privateBefore),
                static_cast<long long>(reloads.privateAfter));
  text += line;

  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
  return ok && written == text.size();
}

bool RunWasSound(const BenchFigures& figures) {
  for (const ReadRow& row : figures.reads) {
    if (row.failedReads != 0 || row.failedFloors != 0) return false;
  }
  for (const AccessorRow& row : figures.accessors) {
    if (row.delivered != row.calls) return false;
  }
  if (figures.reloads.failedCycles != 0 ||
      figures.reloads.freeTlsAfter < figures.reloads.freeTlsBefore) {
    return false;
  }
  const EnduranceResult& run = figures.endurance;
  return run.problem.empty() && run.failedReads == 0 && run.faceChecksFailed == 0 &&
         run.freeHandlesAfter >= run.freeHandlesBefore && run.lastFieldsRight;
}

}  // namespace idmod::bench
