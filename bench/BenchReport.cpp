/*
 * Turns the figures gathered by all parts of the benchmark into a table for people, into key=value
 * lines for scripts, and into one yes or no for the exit code. The three outputs read the same
 * const figures and share the helpers for ratios and losses, so the table and the lines agree.
 * Verdicts on speed and memory growth appear in the table alone, while failed reads, failed checks
 * and lost resources also decide whether the run was sound.
 */
#include "BenchReport.h"

#include <cstdarg>
#include <cstring>
#include <string>

#include "BenchHost.h"

namespace idmod::bench {
namespace {

// How many times its floor a read takes, by medians: 2.5 ms over a floor of 2.0 ms gives 1.25,
// which just meets the target. It is 0 when no floor was timed, so callers that judge it must
// check the floor count first.
double Ratio(const ReadRow& row) {
  return row.floor.count > 0 && row.floor.median > 0 ? row.read.median / row.floor.median : 0;
}

// The ratio with the simulated module's own calls taken out of the read: what the library adds
// beside the floor when the module costs nothing.
double NetRatio(const ReadRow& row) {
  // With a read of 2.5 ms, 0.3 ms of it in the module, and a floor of 2.0 ms, this gives (2.5 -
  // 0.3) / 2.0 = 1.1.
  return row.floor.count > 0 && row.floor.median > 0
             ? (row.read.median - row.module.median) / row.floor.median
             : 0;
}

const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

double Mebibytes(int64_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

// Makes a positive result mean a loss for both kinds of counter. A count of free slots going from
// 1000 to 998 and a count of held handles going from 40 to 42 both give 2.
long Lost(const LeakCount& leak, long before, long after) {
  return leak.countsFree ? before - after : after - before;
}

// A negative loss, where the process ended with more to spare than it began with, also meets the
// target.
void PrintLeak(std::FILE* out, const LeakCount& leak, long before, long after) {
  const long lost = Lost(leak, before, after);
  std::fprintf(out, "  %-24s%ld  (%ld %s, %ld after; target 0: %s)\n", leak.line, lost, before,
               leak.beforeWord, after, Verdict(lost <= 0));
}

// The comparison is strict, so growth of exactly 1 MiB misses, and a process that shrank meets the
// target with a minus sign in front of its figure.
void PrintGrowth(std::FILE* out, int64_t before, int64_t after) {
  std::fprintf(out, "  %-24s%+.3f MiB  (%.2f -> %.2f MiB; target < 1 MiB: %s)\n",
               Host().memoryGrowth, Mebibytes(after - before), Mebibytes(before),
               Mebibytes(after), Verdict(after - before < kGrowthTarget));
}

void PrintReads(std::FILE* out, const BenchSettings& settings, const BenchFigures& figures) {
  std::fprintf(out,
               "RDK_Read_Content: %d timed reads per row after %d warm-up reads; milliseconds\n",
               settings.timedReads, settings.warmupReads);
  // The column widths here are repeated in both row formats below, so a change to one needs the
  // same change in the others.
  std::fprintf(out, "%-12s %4s %8s %8s %8s %8s %8s %7s %6s %6s %6s\n", "card kind", "mode",
               "median", "p95", "floor", "floor95", "module", "ratio", "target", "net", "failed");
  for (const ReadRow& row : figures.reads) {
    // One column covers both sides, as a failed floor spoils the comparison as much as a failed
    // read does.
    const int failed = row.failedReads + row.failedFloors;
    // A row without a floor prints dashes. Its ratio would come out as 0 and pass as a met target.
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
  // Front and back are compared as two faces for each photo, hence half as many photo JPEGs as
  // faces: 8 faces go with 4 photos.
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
    // The text is compared, not the pointer, because equal string literals need not share an
    // address. Rows with a stack buffer have to reach ten times the rate of the heap rows.
    const double target =
        std::strcmp(row.buffer, "stack") == 0 ? kStackTextCallsTarget : kTextCallsTarget;
    // The block accessors have no target, so their rate is shown with a dash.
    std::fprintf(out, "%-18s %6s %10ld %10ld %14.0f %6s\n", row.name.c_str(), row.buffer,
                 row.calls, row.delivered, row.callsPerSecond,
                 row.textAccessor ? Verdict(row.callsPerSecond >= target) : "-");
  }
  std::fprintf(out, "%s: %.2f MiB before the timed reads, %.2f MiB after (%+.3f MiB)\n\n",
               Host().memoryName, Mebibytes(figures.memoryBeforeReads),
               Mebibytes(figures.memoryAfterReads),
               Mebibytes(figures.memoryAfterReads - figures.memoryBeforeReads));
}

void PrintEndurance(std::FILE* out, const EnduranceResult& run) {
  // A run that stopped early has no figures worth judging, so its reason is printed in their
  // place.
  if (!run.problem.empty()) {
    std::fprintf(out, "endurance: not run: %s\n", run.problem.c_str());
    return;
  }
  // The comma is printed only when something was held, so a platform that holds nothing gets a
  // line without a trailing separator.
  std::fprintf(out, "endurance: %d mode-1 reads cycling the four kinds in %.0f s%s%s\n",
               run.reads, run.seconds, run.held.empty() ? "" : ", ", run.held.c_str());
  std::fprintf(out, "  failed reads            %d  (target 0: %s)\n", run.failedReads,
               Verdict(run.failedReads == 0));
  PrintLeak(out, Host().enduranceLeak, run.countBefore, run.countAfter);
  PrintGrowth(out, run.memoryBefore, run.memoryAfter);
  std::fprintf(out, "  %-24s", Host().memoryTrend);
  for (int64_t bytes : run.memoryTrend) std::fprintf(out, " %.2f", Mebibytes(bytes));
  std::fprintf(out, " MiB\n");
  // The check made after the last read is included in both numbers.
  std::fprintf(out, "  face file checks        %d of %d matched the reference faces\n",
               run.faceChecks - run.faceChecksFailed, run.faceChecks);
  std::fprintf(out, "  last read (%s)  fields %s, face files %s\n", run.lastKind.c_str(),
               run.lastFieldsRight ? "right" : "WRONG", run.lastFilesRight ? "right" : "WRONG");
}

// Takes the timed reads as well, since the cost of a whole cycle is judged against a warm read in
// this same process.
void PrintReloads(std::FILE* out, const ReloadResult& run, const std::vector<ReadRow>& reads) {
  const HostTraits& host = Host();
  std::fprintf(out, "reloads: %d cycles of load, open, mode-1 read, close and %s in %.0f s\n",
               run.cycles, host.freeVerb, run.seconds);
  std::fprintf(out, "  failed cycles           %d  (target 0: %s)\n", run.failedCycles,
               Verdict(run.failedCycles == 0));
  PrintLeak(out, host.reloadLeak, run.countBefore, run.countAfter);
  PrintGrowth(out, run.memoryBefore, run.memoryAfter);
  std::fprintf(out, "  cycle median %.2f ms, p95 %.2f ms", run.cycle.median, run.cycle.p95);
  // The warm read is the first row's: the resident card in mode 1, as each cycle reads it.
  if (!reads.empty() && reads[0].read.median > 0) {
    // A cycle of 13 ms against a warm read of 10 ms gives 1.3. The ratio is printed on every host,
    // the verdict only where the host sets a target for it.
    const double ratio = run.cycle.median / reads[0].read.median;
    std::fprintf(out, "; %.2f times a warm mode-1 read (%s, %.2f ms", ratio, reads[0].kind->label,
                 reads[0].read.median);
    if (host.reloadTarget) {
      std::fprintf(out, "; target %.1f: %s", kReloadRatioTarget,
                   Verdict(ratio <= kReloadRatioTarget));
    }
    std::fprintf(out, ")");
  }
  // The phases are indexed in the order of a cycle: load, open, first read, close, free. The
  // results lines below rely on the same order.
  std::fprintf(out,
               "\n  medians: %s %.2f, RDK_InitComm %.2f, first mode-1 read %.2f, "
               "RDK_CloseComm %.2f, %s %.2f ms\n\n",
               host.loadCall, run.phases[0].median, run.phases[1].median, run.phases[2].median,
               run.phases[3].median, host.freeCall, run.phases[4].median);
}

void PrintColdStarts(std::FILE* out, const ColdStartResult& cold) {
  std::fprintf(out,
               "cold starts: %d new processes, each loading the library and reading twice in "
               "mode 1; milliseconds\n",
               cold.processes);
  std::fprintf(out, "  load and open (%s, RDK_InitComm)  median %.2f  p95 %.2f\n",
               Host().loadCall, cold.load.median, cold.load.p95);
  // The count is checked as well because a median of 0 from no samples would otherwise pass as a
  // very fast first read.
  std::fprintf(out,
               "  first mode-1 read                     median %.2f  p95 %.2f  (target %.0f: %s)\n",
               cold.first.median, cold.first.p95, kFirstReadTarget,
               Verdict(cold.first.count > 0 && cold.first.median <= kFirstReadTarget));
  std::fprintf(out, "  second mode-1 read                    median %.2f  p95 %.2f\n",
               cold.warm.median, cold.warm.p95);
  // Shows what a new process pays compared with a warm one: a load of 3 ms and a first read of 6
  // ms against a second read of 6 ms give 1.5. Without a warm median there is nothing to divide
  // by.
  if (cold.warm.median > 0) {
    std::fprintf(out, "  load plus first read                  %.2f times the second read\n",
                 (cold.load.median + cold.first.median) / cold.warm.median);
  }
  std::fprintf(out, "  failed processes                      %d\n\n", cold.failed);
}

// Formats one line and adds it to the text. A line is cut at 1023 characters, which would also
// drop its newline, so longer lines need a larger buffer.
void Append(std::string& text, const char* format, ...) {
  char line[1024];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(line, sizeof line, format, arguments);
  va_end(arguments);
  text += line;
}

}  // namespace

// Follows the order of the run, except that the reloads come before the cold starts. The reloads
// section also needs the figures of the reads, so this can be called only after every part is
// done.
void PrintReport(std::FILE* out, const BenchSettings& settings, const BenchFigures& figures) {
  PrintReloads(out, figures.reloads, figures.reads);
  if (Host().coldStarts) PrintColdStarts(out, figures.coldStarts);
  PrintReads(out, settings, figures);
  PrintAccessors(out, figures);
  PrintEndurance(out, figures.endurance);
}

// Writes plain figures without verdicts, one record a line, each starting with a word that names
// it. Scripts parse these names, so renaming a key affects its readers.
std::string ResultLines(const BenchFigures& figures) {
  const HostTraits& host = Host();
  const char* memory = host.memoryKey;
  std::string text;
  // The number of floors is written too, so that a reader can tell a ratio of 0 caused by a
  // missing floor from a measured one.
  for (const ReadRow& row : figures.reads) {
    Append(text,
           "read kind=%s mode=%d reads=%zu median=%.4f p95=%.4f floors=%zu floor=%.4f "
           "module=%.4f ratio=%.4f net=%.4f failed=%d\n",
           row.kind->label, row.mode, row.read.count, row.read.median, row.read.p95,
           row.floor.count, row.floor.median, row.module.median, Ratio(row), NetRatio(row),
           row.failedReads + row.failedFloors);
  }
  for (const AccessorRow& row : figures.accessors) {
    Append(text, "accessor name=%s buffer=%s calls=%ld delivered=%ld rate=%.1f\n",
           row.name.c_str(), row.buffer, row.calls, row.delivered, row.callsPerSecond);
  }
  // The casts match %lld on every platform, as int64_t is long on some and long long on others.
  Append(text, "memory before=%lld after=%lld\n",
         static_cast<long long>(figures.memoryBeforeReads),
         static_cast<long long>(figures.memoryAfterReads));
  Append(text, "faces compared=%d matched=%d jpegs_matched=%d photo_jpegs_matched=%d\n",
         figures.faces.compared, figures.faces.matched, figures.faces.jpegsMatched,
         figures.faces.photoJpegsMatched);
  // The line is written even when the run could not be done; ran=0 then tells the reader to ignore
  // the other values.
  const EnduranceResult& run = figures.endurance;
  // The key goes into the format twice, giving names such as KEY_before and KEY_after that differ
  // between platforms.
  const char* leak = host.enduranceLeak.key;
  Append(text,
         "endurance ran=%d reads=%d failed=%d checks=%d checks_failed=%d held=%zu "
         "%s_before=%ld %s_after=%ld %s_before=%lld %s_after=%lld last_fields=%d last_files=%d "
         "seconds=%.1f\n",
         run.problem.empty() ? 1 : 0, run.reads, run.failedReads, run.faceChecks,
         run.faceChecksFailed, run.handlesHeld, leak, run.countBefore, leak, run.countAfter,
         memory, static_cast<long long>(run.memoryBefore), memory,
         static_cast<long long>(run.memoryAfter), run.lastFieldsRight ? 1 : 0,
         run.lastFilesRight ? 1 : 0, run.seconds);
  const ReloadResult& reloads = figures.reloads;
  const char* reloadLeak = host.reloadLeak.key;
  Append(text,
         "reloads cycles=%d failed=%d median=%.4f p95=%.4f %s_before=%ld %s_after=%ld "
         "%s_before=%lld %s_after=%lld load=%.4f open=%.4f first=%.4f close=%.4f free=%.4f\n",
         reloads.cycles, reloads.failedCycles, reloads.cycle.median, reloads.cycle.p95, reloadLeak,
         reloads.countBefore, reloadLeak, reloads.countAfter, memory,
         static_cast<long long>(reloads.memoryBefore), memory,
         static_cast<long long>(reloads.memoryAfter), reloads.phases[0].median,
         reloads.phases[1].median, reloads.phases[2].median, reloads.phases[3].median,
         reloads.phases[4].median);
  // Hosts that start no new processes leave this line out altogether, so a reader must not expect
  // it.
  if (host.coldStarts) {
    const ColdStartResult& cold = figures.coldStarts;
    Append(text, "cold processes=%d failed=%d load=%.4f first=%.4f warm=%.4f\n", cold.processes,
           cold.failed, cold.load.median, cold.first.median, cold.warm.median);
  }
  return text;
}

// Stops at the first failure and looks only at correctness. A slow run or one whose memory grew is
// still sound.
bool RunWasSound(const BenchFigures& figures) {
  const HostTraits& host = Host();
  for (const ReadRow& row : figures.reads) {
    if (row.failedReads != 0 || row.failedFloors != 0) return false;
  }
  for (const AccessorRow& row : figures.accessors) {
    // A single call that did not return 1 makes the two counts differ and fails the run.
    if (row.delivered != row.calls) return false;
  }
  const ReloadResult& reloads = figures.reloads;
  if (reloads.failedCycles != 0 ||
      Lost(host.reloadLeak, reloads.countBefore, reloads.countAfter) > 0) {
    return false;
  }
  if (host.coldStarts && figures.coldStarts.failed != 0) return false;
  // An endurance run that could not be done counts as a failure. Wrong face files after the last
  // read are caught through the failed face checks, which include that final comparison.
  const EnduranceResult& run = figures.endurance;
  return run.problem.empty() && run.failedReads == 0 && run.faceChecksFailed == 0 &&
         Lost(host.enduranceLeak, run.countBefore, run.countAfter) <= 0 && run.lastFieldsRight;
}

}  // namespace idmod::bench
