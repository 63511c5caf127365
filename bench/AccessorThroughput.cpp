/*
 * Calls the loaded library's exported accessors in tight loops and returns one row for each
 * accessor and kind of buffer. The two wrappers differ in where the buffer lives, heap or stack,
 * and pass it to one shared loop, so their rates can be compared. The accessors serve the current
 * card, so a card has to be read before the measurement starts.
 */
#include "AccessorThroughput.h"

#include "Stopwatch.h"

namespace idmod::bench {
namespace {

// Each accessor is called into a buffer of the size a host would give it, the size reset before
// every call as the accessor overwrites it.
template <class Fn, class Element>
AccessorRow MeasureInto(const InstalledLibrary& library, const char* name, long calls,
                        Element* buffer, size_t bufferBytes, bool textAccessor,
                        const char* where) {
  AccessorRow row;
  row.name = name;
  row.textAccessor = textAccessor;
  row.buffer = where;
  const auto accessor = library.Export<Fn>(name);
  // A missing export leaves the row with no calls and a rate of 0, which the report shows as a
  // missed target for a text accessor.
  if (accessor == nullptr) return row;
  const int capacity = static_cast<int>(bufferBytes);
  Stopwatch watch;
  for (long i = 0; i < calls; ++i) {
    int size = capacity;
    // Summing the return values counts the calls that returned 1 without adding a branch to the
    // timed loop.
    row.delivered += accessor(buffer, &size);
  }
  const double seconds = watch.Milliseconds() / 1000.0;
  row.calls = calls;
  // The guard avoids dividing by zero when the clock saw no time pass; 2000000 calls in 0.1 s give
  // 20000000 per second.
  row.callsPerSecond = seconds > 0 ? static_cast<double>(calls) / seconds : 0;
  return row;
}

template <class Fn, class Element>
AccessorRow Measure(const InstalledLibrary& library, const char* name, long calls,
                    size_t bufferBytes, bool textAccessor) {
  // The size is in bytes, so 256 makes 128 two-byte units.
  std::vector<Element> buffer(bufferBytes / sizeof(Element));
  return MeasureInto<Fn>(library, name, calls, buffer.data(), bufferBytes, textAccessor, "heap");
}

// Into a local array of this thread, as a host's own stack buffer.
template <class Fn, class Element>
__attribute__((noinline)) AccessorRow MeasureOnStack(const InstalledLibrary& library,
                                                     const char* name, long calls) {
  Element buffer[256 / sizeof(Element)];
  return MeasureInto<Fn>(library, name, calls, buffer, sizeof buffer, true, "stack");
}

}  // namespace

std::vector<AccessorRow> MeasureAccessors(const InstalledLibrary& library,
                                          const BenchSettings& settings) {
  const long text = settings.textAccessorCalls;
  const long block = settings.blockAccessorCalls;
  // A braced list is evaluated left to right, so the accessors run in the order of the rows.
  return {
      Measure<WideFieldFn, Utf16Unit>(library, "GetPeopleNameU", text, 256, true),
      MeasureOnStack<WideFieldFn, Utf16Unit>(library, "GetPeopleNameU", text),
      Measure<AnsiFieldFn, char>(library, "GetPeopleName", text, 256, true),
      MeasureOnStack<AnsiFieldFn, char>(library, "GetPeopleName", text),
      Measure<BlockFieldFn, unsigned char>(library, "GetBMPData", block, 38862, false),
      Measure<AnsiFieldFn, char>(library, "Getbase64JpgData", block, 65536, false),
  };
}

}  // namespace idmod::bench
