#include "BenchSettings.h"

#include <cwchar>

#include "InstalledLibrary.h"

namespace idmod::bench {
namespace {

bool ParseCount(const wchar_t* text, long minimum, long& value) {
  wchar_t* end = nullptr;
  const long parsed = std::wcstol(text, &end, 10);
  if (end == text || *end != L'\0' || parsed < minimum) return false;
  value = parsed;
  return true;
}

}  // namespace

bool ParseBenchSettings(int argc, wchar_t** argv, BenchSettings& settings, std::string& problem) {
  struct CountOption {
    const wchar_t* name;
    long minimum;
    long* longValue;
    int* intValue;
  };
  const CountOption counts[] = {
      {L"--warmup", 1, nullptr, &settings.warmupReads},
      {L"--reads", 1, nullptr, &settings.timedReads},
      {L"--text-calls", 1, &settings.textAccessorCalls, nullptr},
      {L"--block-calls", 1, &settings.blockAccessorCalls, nullptr},
      {L"--endurance", 1, nullptr, &settings.enduranceReads},
      {L"--reloads", 1, nullptr, &settings.reloadCycles},
      {L"--spare-gdi", 50, nullptr, &settings.spareGdiHandles},
  };
  for (int i = 1; i < argc; i += 2) {
    const std::wstring name = argv[i];
    if (i + 1 >= argc) {
      problem = "no value after " + Narrow(name);
      return false;
    }
    const wchar_t* value = argv[i + 1];
    if (name == L"--samples") {
      settings.samplesFolder = value;
      continue;
    }
    if (name == L"--folder") {
      settings.libraryFolder = value;
      continue;
    }
    if (name == L"--results") {
      settings.resultsPath = value;
      continue;
    }
    if (name == L"--cold-starts") continue;  // the Linux host's, so that one command serves both
    bool known = false;
    for (const CountOption& option : counts) {
      if (name != option.name) continue;
      known = true;
      long parsed = 0;
      if (!ParseCount(value, option.minimum, parsed) || (option.intValue && parsed > 1000000000)) {
        problem = "bad value for " + Narrow(name) + ": " + Narrow(value);
        return false;
      }
      if (option.longValue) *option.longValue = parsed;
      if (option.intValue) *option.intValue = static_cast<int>(parsed);
    }
    if (!known) {
      problem = "unknown option " + Narrow(name);
      return false;
    }
  }
  return true;
}

}  // namespace idmod::bench
