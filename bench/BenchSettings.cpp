/*
 * Reads name and value pairs from the command line over the defaults already in the settings.
 * Folder and file options are taken as they are, while the counts go through a table that gives
 * each its minimum and its destination. Parsing stops at the first error, with the options before
 * it already stored.
 */
#include "BenchSettings.h"

#include <cstdlib>

namespace idmod::bench {
namespace {

// Accepts a whole decimal number only: text without digits and text with a tail such as 12x both
// fail, and the value is then left untouched.
bool ParseCount(const char* text, long minimum, long& value) {
  char* end = nullptr;
  const long parsed = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || parsed < minimum) return false;
  value = parsed;
  return true;
}

}  // namespace

bool ParseBenchSettings(int argc, char** argv, BenchSettings& settings, std::string& problem) {
  struct CountOption {
    const char* name;
    long minimum;
    long* longValue;
    int* intValue;
  };
  // Each entry sets one of the two pointers, which point into the caller's settings, so the table
  // is built anew on each call.
  const CountOption counts[] = {
      {"--warmup", 1, nullptr, &settings.warmupReads},
      {"--reads", 1, nullptr, &settings.timedReads},
      {"--text-calls", 1, &settings.textAccessorCalls, nullptr},
      {"--block-calls", 1, &settings.blockAccessorCalls, nullptr},
      {"--endurance", 1, nullptr, &settings.enduranceReads},
      {"--reloads", 1, nullptr, &settings.reloadCycles},
      {"--spare-gdi", 50, nullptr, &settings.spareGdiHandles},
      {"--cold-starts", 1, nullptr, &settings.coldStarts},
  };
  // Starts after the program name and moves by two, a name and its value.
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
    bool known = false;
    for (const CountOption& option : counts) {
      if (name != option.name) continue;
      known = true;
      long parsed = 0;
      // The upper limit keeps the later cast to int from overflowing.
      if (!ParseCount(value, option.minimum, parsed) || (option.intValue && parsed > 1000000000)) {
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

}  // namespace idmod::bench
