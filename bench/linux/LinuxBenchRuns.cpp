/*
 * Times library reads beside a floor and the reader module's own calls, then measures accessor
 * rates, a long endurance run, load and unload cycles, and first reads in new processes. Each part
 * fills a plain result struct, with times taken as milliseconds on a steady clock and condensed by
 * Summarize. The read and endurance parts put a card in place, read it in mode 1, and then compare
 * what the exports and written files hold, so a capture has to come before the next read. The
 * reload part and the cold start child load libidmod.so themselves by path, so the folder they are
 * given must already be laid out.
 */
#include "LinuxBenchRuns.h"

#include <dirent.h>
#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "Progress.h"

extern char** environ;

namespace idmod::bench {
namespace {

using Clock = std::chrono::steady_clock;

// The steady clock keeps a change of the system time out of the span. Callers that report seconds
// divide the result by 1000.
double Since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

constexpr int kModes[] = {1, 3, 4};
constexpr int kUsbPort = 1001;
constexpr int kNoFingerprint = 33;
constexpr size_t kBitmapHeaders = 54;

// Keeps one char of each wide character, so the result is exact only for names whose characters
// fit in a char.
std::string Narrow(const wchar_t* text) {
  std::string out;
  for (; *text != L'\0'; ++text) out += static_cast<char>(*text);
  return out;
}

// The simulated reader module's own calls within a read, made directly; also the source of the
// text record the floor plans its faces from.
class ModuleShare {
 public:
  // A failed load leaves all three function pointers null, which Ready() then reports. RTLD_NOW
  // resolves the module's symbols here, so that work does not fall into a timed call.
  explicit ModuleShare(const std::string& folder) {
    module_ = dlopen((folder + "/libsdtapi_U.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module_ == nullptr) return;
    readBaseFP_ = reinterpret_cast<ReadBaseFPFn>(dlsym(module_, "SDT_ReadBaseFPMsg"));
    readBase_ = reinterpret_cast<ReadBaseFn>(dlsym(module_, "SDT_ReadBaseMsg"));
    readAppended_ = reinterpret_cast<ReadAppendedFn>(dlsym(module_, "SDT_ReadNewAppMsg"));
  }
  ~ModuleShare() {
    if (module_ != nullptr) dlclose(module_);
  }
  // The appended-message call is left out because Read checks that pointer itself and can do
  // without it.
  bool Ready() const { return readBaseFP_ != nullptr && readBase_ != nullptr; }
  // Needs Ready() to be true, since the first call is made without a null check. Apart from the
  // no-fingerprint status, results are ignored: callers want the elapsed time and the text record.
  void Read(bool residentCard) {
    unsigned int textLength = 0, photoLength = 0, fingerprintLength = 0;
    // A card without a fingerprint costs a second call, which fetches text and photo alone into
    // the same buffers.
    if (readBaseFP_(kUsbPort, text_, &textLength, photo_, &photoLength, fingerprint_,
                    &fingerprintLength, 0) == kNoFingerprint) {
      readBase_(kUsbPort, text_, &textLength, photo_, &photoLength, 0);
    }
    if (residentCard && readAppended_ != nullptr) {
      // The length offered is 128, one less than the zeroed buffer holds.
      unsigned char message[129] = {};
      unsigned int length = 128;
      readAppended_(kUsbPort, message, &length, 0);
    }
  }
  // Points into this object: all zeros before the first Read, overwritten by the next one, and
  // gone with the object.
  const uint8_t* TextRecord() const { return text_; }

 private:
  using ReadBaseFPFn = int (*)(int, unsigned char*, unsigned int*, unsigned char*, unsigned int*,
                               unsigned char*, unsigned int*, int);
  using ReadBaseFn = int (*)(int, unsigned char*, unsigned int*, unsigned char*, unsigned int*,
                             int);
  using ReadAppendedFn = int (*)(int, unsigned char*, unsigned int*, int);
  void* module_ = nullptr;
  ReadBaseFPFn readBaseFP_ = nullptr;
  ReadBaseFn readBase_ = nullptr;
  ReadAppendedFn readAppended_ = nullptr;
  unsigned char text_[256] = {};
  unsigned char photo_[1024] = {};
  unsigned char fingerprint_[1024] = {};
};

// The block stays 1024 bytes long whatever length the accessor reports in size, so bytes it did
// not write remain zero. A missing export counts as a failure, just like a return other than 1.
bool FetchBlock(const LinuxLibrary& library, const char* accessor, std::vector<uint8_t>& block) {
  const auto fetch = library.Export<BlockFieldFn>(accessor);
  block.assign(1024, 0);
  int size = static_cast<int>(block.size());
  return fetch != nullptr && fetch(block.data(), &size) == 1;
}

// Leaves the first 54 bytes out of the comparison, so a difference in the headers alone does not
// count. Two empty vectors, as from missing files, are not a match because the size must exceed
// 54.
bool SamePixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  return a.size() == b.size() && a.size() > kBitmapHeaders &&
         std::memcmp(a.data() + kBitmapHeaders, b.data() + kBitmapHeaders,
                     a.size() - kBitmapHeaders) == 0;
}

// Each pass times one library read, one floor run in modes 1 and 3, and one direct module read.
// Mode 4 has no floor, so its floor summary is made from an empty list.
LinuxReadRow TimeMode(LinuxLibrary& library, LinuxReadFloor& floor, ModuleShare& module,
                      const LinuxFloorCard& card, int mode, int reads) {
  LinuxReadRow row;
  row.kind = card.kind;
  row.mode = mode;
  // The kind is recognised by its address, so card.kind must point into the list CardKinds()
  // returns, and the resident card must stay first there.
  const bool residentCard = card.kind == &CardKinds()[0];
  std::vector<double> readTimes, floorTimes, moduleTimes;
  for (int i = 0; i < reads; ++i) {
    // Alternating which goes first keeps either from always finding the other's files warm.
    for (int turn = 0; turn < 2; ++turn) {
      // At i = 0 the read takes turn 0 and the floor turn 1. At i = 1 turn 0 compares true with
      // false, so the floor goes first and the read follows.
      if ((turn == 0) == (i % 2 == 0)) {
        const Clock::time_point start = Clock::now();
        const int result = library.Read(mode);
        readTimes.push_back(Since(start));
        // The time of a failed read has already been added, so the summary covers failed reads
        // too.
        if (result != 1) ++row.failedReads;
      } else if (mode != 4) {
        const Clock::time_point start = Clock::now();
        const bool done = mode == 1 ? floor.FullRead(card) : floor.PhotoRead(card);
        floorTimes.push_back(Since(start));
        if (!done) ++row.failedFloors;
      }
    }
    const Clock::time_point start = Clock::now();
    module.Read(residentCard);
    moduleTimes.push_back(Since(start));
  }
  row.read = Summarize(readTimes);
  row.floor = Summarize(floorTimes);
  row.module = Summarize(moduleTimes);
  return row;
}

// Fields of every card kind as UTF-16; the Base64 texts carry the photo and both faces.
const char* const kCheckedFields[] = {
    "GetPeopleNameU",    "GetPeopleSexU",          "GetPeopleNationU",      "GetPeopleBirthdayU",
    "GetPeopleAddressU", "GetPeopleIDCodeU",       "GetDepartmentU",        "GetStartDateU",
    "GetEndDateU",       "GetPeopleChineseNameU",  "GetPassCheckIDU",       "GetStandbyENameU",
    "Getbase64JpgDataU", "Getbase64FrontBMPDataU", "Getbase64backBMPDataU",
};
// Counts from 0 in kCheckedFields, where entry 5 is GetPeopleIDCodeU; reordering that list means
// changing this as well.
constexpr size_t kIdCodeField = 5;
constexpr int kCheckEvery = 250;

struct CardOutput {
  std::vector<std::u16string> fields;
  std::vector<std::vector<uint8_t>> files;  // front face, back face, front.jpg, back.jpg
};

// Collects what the library's last read left in its exports and files. A field that fails gets a
// marker text instead of an empty one, so it cannot compare equal to a field delivered empty.
CardOutput CaptureOutput(const LinuxLibrary& library, const CardKindCase& kind) {
  CardOutput output;
  std::vector<uint16_t> buffer(1 << 20);
  for (const char* name : kCheckedFields) {
    const auto fetch = library.Export<WideFieldFn>(name);
    // Set again for each field because the accessor gets a pointer to it and may change it. The
    // size is in bytes: 1048576 units make 2097152.
    int size = static_cast<int>(buffer.size() * sizeof(uint16_t));
    const bool delivered = fetch != nullptr && fetch(buffer.data(), &size) == 1;
    std::u16string text;
    // The buffer is shared by all the fields, so testing delivered here keeps an earlier field's
    // text out of a failed one. Copying ends at the first zero unit, which the accessor therefore
    // has to write.
    for (size_t i = 0; delivered && buffer[i] != 0; ++i) text += static_cast<char16_t>(buffer[i]);
    output.fields.push_back(delivered ? text : u"<not delivered>");
  }
  for (const wchar_t* file : {kind.frontFile, kind.backFile, L"front.jpg", L"back.jpg"}) {
    output.files.push_back(ReadWholeFile(library.File(Narrow(file))));
  }
  return output;
}

// Takes the expected number from the sample's own description, independently of the library. The
// result is empty when the entry is missing, and RunLinuxEndurance counts that as wrong.
std::u16string DescribedNumber(const std::string& samplesFolder, const CardKindCase& kind) {
  const std::vector<uint8_t> text = ReadWholeFile(samplesFolder + "/" + kind.label + ".txt");
  const std::string all(text.begin(), text.end());
  // The leading newline ties the match to the start of a line, so an entry on the very first line
  // is not found.
  const std::string key = "\nPeopleIDCode = ";
  const size_t at = all.find(key);
  if (at == std::string::npos) return std::u16string();
  const size_t start = at + key.size();
  // Without a line end after the number, find_first_of gives npos, and substr cuts the oversized
  // count down to the rest of the text.
  const std::string number = all.substr(start, all.find_first_of("\r\n", start) - start);
  return std::u16string(number.begin(), number.end());
}

// Each phase's milliseconds: load, open, read, close and unload; and the whole cycle's.
struct CycleTimes {
  double phases[5] = {};
  double whole = 0;
};

// Once a step fails, ok skips the later calls, but a loaded library is still unloaded so that the
// next cycle starts from a fresh dlopen.
bool Cycle(const std::string& path, CycleTimes& times) {
  const Clock::time_point start = Clock::now();
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  times.phases[0] = Since(start);
  if (handle == nullptr) return false;
  // These lookups fall between the load and open phases, so whole includes their time and the five
  // phases together come out a little shorter.
  const auto initComm = reinterpret_cast<PortFn>(dlsym(handle, "RDK_InitComm"));
  const auto read = reinterpret_cast<ReadContentFn>(dlsym(handle, "RDK_Read_Content"));
  const auto closeComm = reinterpret_cast<NoArgumentFn>(dlsym(handle, "RDK_CloseComm"));
  bool ok = initComm != nullptr && read != nullptr && closeComm != nullptr;
  Clock::time_point phase = Clock::now();
  ok = ok && initComm(kUsbPort) == 1;
  times.phases[1] = Since(phase);
  phase = Clock::now();
  ok = ok && read(1) == 1;
  times.phases[2] = Since(phase);
  phase = Clock::now();
  ok = ok && closeComm() == 1;
  times.phases[3] = Since(phase);
  phase = Clock::now();
  dlclose(handle);
  times.phases[4] = Since(phase);
  times.whole = Since(start);
  return ok;
}

}  // namespace

// The kernel gives this figure in kB: "RssAnon: 2048 kB" becomes 2048 * 1024 = 2097152 bytes. The
// 8 skipped characters are the label, and stoll passes over the blanks. Without such a line the
// result is 0.
int64_t AnonymousMemory() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("RssAnon:", 0) == 0) return std::stoll(line.substr(8)) * 1024;
  }
  return 0;
}

long OpenDescriptors() {
  long count = 0;
  if (DIR* folder = opendir("/proc/self/fd")) {
    while (const dirent* entry = readdir(folder)) {
      // Skips the "." and ".." entries; the descriptors themselves are listed by number.
      if (entry->d_name[0] != '.') ++count;
    }
    closedir(folder);
  }
  return count - 1;  // the listing's own
}

// Returns one row per mode for each card kind, even when the floor could not be prepared, and adds
// the image comparisons to figures. For each kind the order is: put the card, warm up the library,
// gather the floor's inputs, warm up the floor and module, compare outputs, then time.
std::vector<LinuxReadRow> BenchmarkLinuxReads(LinuxLibrary& library, LinuxReadFloor& floor,
                                              const LinuxBenchSettings& settings,
                                              LinuxFigures& figures) {
  std::vector<LinuxReadRow> rows;
  ModuleShare module(library.Folder());
  for (const CardKindCase& kind : CardKinds()) {
    Progress("timing reads of %s", kind.label);
    library.PutCard(kind.label);
    const bool resident = &kind == &CardKinds()[0];
    int failedWarmups = 0;
    for (int i = 0; i < settings.warmupReads; ++i) {
      if (library.Read(1) != 1) ++failedWarmups;
    }
    LinuxFloorCard card;
    card.kind = &kind;
    // The floor's inputs come from the library itself, so they are gathered only after the warm-up
    // reads of this card.
    card.textExportBytes = ReadWholeFile(library.File("wz.txt")).size();
    bool captured = module.Ready() && FetchBlock(library, "GetWltData", card.compressedPhoto) &&
                    FetchBlock(library, "GetFPDate", card.fingerprint) && card.textExportBytes > 0;
    if (captured) {
      // This read fills the text record that Plan uses, so it must come first. captured is true
      // here only if module.Ready() was, which is what Read needs.
      module.Read(resident);
      captured = floor.Plan(module.TextRecord(), card);
    }
    for (int i = 0; captured && i < settings.warmupReads; ++i) {
      floor.FullRead(card);
      module.Read(resident);
    }
    // Reads once more so that the files compared belong to this card. If the read or the floor
    // fails, nothing is added to faceCompared, so a failure here does not show up as a mismatch.
    if (captured && library.Read(1) == 1 && floor.FullRead(card)) {
      figures.faceCompared += 2;
      figures.faceMatches += SamePixels(floor.FrontBitmap(),
                                        ReadWholeFile(library.File(Narrow(kind.frontFile))));
      figures.faceMatches += SamePixels(floor.BackBitmap(),
                                        ReadWholeFile(library.File(Narrow(kind.backFile))));
      figures.jpegsMatched += floor.FrontJpeg() == ReadWholeFile(library.File("front.jpg"));
      figures.jpegsMatched += floor.BackJpeg() == ReadWholeFile(library.File("back.jpg"));
      std::vector<uint8_t> jpeg(38862);
      int size = static_cast<int>(jpeg.size());
      const auto fetch = library.Export<BlockFieldFn>("GetJpgData");
      if (fetch != nullptr && fetch(jpeg.data(), &size) == 1 && size >= 0) {
        // The accessor reports the delivered length through size; trimming to it keeps the unused
        // tail of the buffer out of the comparison.
        jpeg.resize(static_cast<size_t>(size));
        figures.photoJpegsMatched += floor.PhotoJpeg() == jpeg;
      }
    }
    for (int mode : kModes) {
      LinuxReadRow row;
      if (captured) {
        row = TimeMode(library, floor, module, card, mode, settings.timedReads);
      } else {
        // With no floor inputs nothing is timed, and every planned read is counted as failed, 200
        // per mode by default, so the gap shows in the results.
        row.kind = &kind;
        row.mode = mode;
        row.failedReads = settings.timedReads;
      }
      // Warm-up reads run in mode 1, so their failures go to that row, whose count can therefore
      // exceed the number of timed reads.
      if (mode == 1) row.failedReads += failedWarmups;
      rows.push_back(row);
    }
  }
  return rows;
}

namespace {

// Makes all the calls into one buffer the caller owns. If the export is missing, the row comes
// back with zero calls and zero delivered.
template <class Fn, class Element>
LinuxAccessorRow MeasureInto(const LinuxLibrary& library, const char* name, long calls,
                             Element* buffer, size_t bufferBytes, bool textAccessor,
                             const char* where) {
  LinuxAccessorRow row;
  row.name = name;
  row.buffer = where;
  row.textAccessor = textAccessor;
  const auto accessor = library.Export<Fn>(name);
  if (accessor == nullptr) return row;
  const int capacity = static_cast<int>(bufferBytes);
  const Clock::time_point start = Clock::now();
  for (long i = 0; i < calls; ++i) {
    // Reset on every pass so that a length written back by one call does not become the capacity
    // offered to the next.
    int size = capacity;
    // Adds up the return values, so delivered equals calls when each call returns 1.
    row.delivered += accessor(buffer, &size);
  }
  const double seconds = Since(start) / 1000.0;
  row.calls = calls;
  // Timing the loop as a whole keeps clock reads out of the single calls: 2000000 calls in 0.5
  // seconds give 4000000 per second. The test avoids dividing by a zero span.
  row.callsPerSecond = seconds > 0 ? static_cast<double>(calls) / seconds : 0;
  return row;
}

// Into a buffer on this thread's own stack, as a host's local array.
template <class Fn, class Element>
__attribute__((noinline)) LinuxAccessorRow MeasureOnStack(const LinuxLibrary& library,
                                                          const char* name, long calls) {
  // Always 256 bytes, which is 128 uint16_t or 256 char, the same capacity the heap rows for these
  // accessors use, so the pairs differ in where the buffer lies. noinline gives the buffer a frame
  // of its own.
  Element buffer[256 / sizeof(Element)];
  return MeasureInto<Fn>(library, name, calls, buffer, sizeof buffer, true, "stack");
}

template <class Fn, class Element>
LinuxAccessorRow MeasureOnHeap(const LinuxLibrary& library, const char* name, long calls,
                               size_t bytes, bool textAccessor) {
  // Allocated once before the clock starts, so the rate does not include the allocation.
  std::vector<Element> buffer(bytes / sizeof(Element));
  return MeasureInto<Fn>(library, name, calls, buffer.data(), bytes, textAccessor, "heap");
}

}  // namespace

// Makes no read of its own: the accessors are measured on whatever state the library is in when
// this is called.
std::vector<LinuxAccessorRow> MeasureLinuxAccessors(const LinuxLibrary& library,
                                                    const LinuxBenchSettings& settings) {
  const long text = settings.textAccessorCalls;
  const long block = settings.blockAccessorCalls;
  return {
      MeasureOnHeap<WideFieldFn, uint16_t>(library, "GetPeopleNameU", text, 256, true),
      MeasureOnStack<WideFieldFn, uint16_t>(library, "GetPeopleNameU", text),
      MeasureOnHeap<AnsiFieldFn, char>(library, "GetPeopleName", text, 256, true),
      MeasureOnStack<AnsiFieldFn, char>(library, "GetPeopleName", text),
      MeasureOnHeap<BlockFieldFn, unsigned char>(library, "GetBMPData", block, 38862, false),
      MeasureOnHeap<AnsiFieldFn, char>(library, "Getbase64JpgData", block, 65536, false),
  };
}

// First captures a reference output for each kind, then reads the kinds in rotation and compares
// later outputs with those references. If a reference cannot be had, it returns early with problem
// set and reads still 0.
LinuxEndurance RunLinuxEndurance(LinuxLibrary& library, const LinuxBenchSettings& settings) {
  LinuxEndurance result;
  const auto& kinds = CardKinds();
  std::vector<CardOutput> references;
  for (const CardKindCase& kind : kinds) {
    library.PutCard(kind.label);
    if (library.Read(1) != 1) {
      result.problem = std::string("the reference read of ") + kind.label + " failed";
      return result;
    }
    references.push_back(CaptureOutput(library, kind));
    // ReadWholeFile gives an empty vector for a missing file, so without this test a face missing
    // from both the reference and a later read would compare as equal.
    if (references.back().files[0].size() < 290000) {
      result.problem = std::string("no front face from the reference read of ") + kind.label;
      return result;
    }
  }
  // Taken after the references are stored, since they stay in memory for the whole run and would
  // otherwise look like growth.
  result.descriptorsBefore = OpenDescriptors();
  result.memoryBefore = AnonymousMemory();
  const int reads = settings.enduranceReads;
  // 10000 reads give a step of 1000 and ten samples; fewer than 10 reads give a step of 1, which
  // also keeps the modulo below from dividing by zero.
  const int trendStep = reads >= 10 ? reads / 10 : 1;
  const Clock::time_point start = Clock::now();
  size_t last = 0;
  for (int read = 0; read < reads; ++read) {
    last = static_cast<size_t>(read) % kinds.size();
    library.PutCard(kinds[last].label);
    if (library.Read(1) != 1) ++result.failedReads;
    // Fires after the 250th read, the 500th and so on. The last read is left to the check after
    // the loop: 10000 reads give 39 checks here and one there, 40 in all.
    if (read % kCheckEvery == kCheckEvery - 1 && read != reads - 1) {
      ++result.faceChecks;
      if (CaptureOutput(library, kinds[last]).files != references[last].files) {
        ++result.faceChecksFailed;
      }
    }
    if ((read + 1) % trendStep == 0) {
      result.memoryTrend.push_back(AnonymousMemory());
      Progress("endurance: %d of %d reads", read + 1, reads);
    }
  }
  result.seconds = Since(start) / 1000.0;
  result.reads = reads;
  // Both closing figures are taken before the final capture, whose large buffer and file contents
  // would otherwise be counted.
  result.memoryAfter = AnonymousMemory();
  result.descriptorsAfter = OpenDescriptors();
  const CardKindCase& lastKind = kinds[last];
  const CardOutput output = CaptureOutput(library, lastKind);
  result.lastKind = lastKind.label;
  const std::u16string described = DescribedNumber(settings.samplesFolder, lastKind);
  // Matching the reference shows only that the library repeats itself, so the number is also
  // compared with the sample's description, which catches an error common to both reads.
  result.lastFieldsRight = output.fields == references[last].fields && !described.empty() &&
                           output.fields[kIdCodeField] == described;
  result.lastFilesRight = output.files == references[last].files;
  ++result.faceChecks;
  if (!result.lastFilesRight) ++result.faceChecksFailed;
  return result;
}

// Loads and unloads the library over and over in this process, watching descriptors and memory for
// growth and summarizing each phase separately.
LinuxReloads RunLinuxReloads(const std::string& folder, int cycles) {
  constexpr int kSettlingCycles = 20;
  LinuxReloads result;
  const std::string path = folder + "/libidmod.so";
  CycleTimes cycle;
  // These cycles are not counted: they let one-time allocations happen before the baseline is
  // taken, so that they are not reported as growth.
  for (int i = 0; i < kSettlingCycles; ++i) Cycle(path, cycle);
  result.descriptorsBefore = OpenDescriptors();
  result.memoryBefore = AnonymousMemory();
  std::vector<double> times;
  std::vector<double> phaseTimes[5];
  const Clock::time_point start = Clock::now();
  const int step = cycles >= 10 ? cycles / 10 : 1;
  for (int i = 0; i < cycles; ++i) {
    if (!Cycle(path, cycle)) ++result.failedCycles;
    times.push_back(cycle.whole);
    for (int phase = 0; phase < 5; ++phase) phaseTimes[phase].push_back(cycle.phases[phase]);
    if ((i + 1) % step == 0) Progress("reloads: %d of %d cycles", i + 1, cycles);
  }
  result.seconds = Since(start) / 1000.0;
  result.cycles = cycles;
  result.cycle = Summarize(times);
  for (int phase = 0; phase < 5; ++phase) result.phases[phase] = Summarize(phaseTimes[phase]);
  result.descriptorsAfter = OpenDescriptors();
  result.memoryAfter = AnonymousMemory();
  return result;
}

// Loads the library directly, without laying out the folder again, and returns nonzero if any step
// fails, which the parent looks for in the exit status. Load time covers dlopen, the lookups and
// opening the port.
int ColdStartChild(const std::string& folder) {
  Clock::time_point start = Clock::now();
  void* handle = dlopen((folder + "/libidmod.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  const auto initComm = handle ? reinterpret_cast<PortFn>(dlsym(handle, "RDK_InitComm")) : nullptr;
  const auto read =
      handle ? reinterpret_cast<ReadContentFn>(dlsym(handle, "RDK_Read_Content")) : nullptr;
  if (initComm == nullptr || read == nullptr || initComm(kUsbPort) != 1) return 1;
  const double load = Since(start);
  start = Clock::now();
  const int first = read(1);
  const double firstRead = Since(start);
  start = Clock::now();
  const int second = read(1);
  const double secondRead = Since(start);
  if (first != 1 || second != 1) return 1;
  // Printed after the last timing, so output cost stays out of the figures. The wording must match
  // the sscanf pattern in RunColdStarts.
  std::printf("cold load=%.4f first=%.4f warm=%.4f\n", load, firstRead, secondRead);
  return 0;
}

// Starts this same program once per sample, one after another, so that each first read happens in
// a process that has not loaded the library before.
LinuxColdStarts RunColdStarts(const std::string& folder, int processes) {
  LinuxColdStarts result;
  // Relies on the program keeping this file name in its own folder; under another name the runs
  // would be counted as failed.
  std::string self = ExecutableFolder() + "/idmod_bench_linux";
  std::vector<double> loads, firsts, warms;
  for (int i = 0; i < processes; ++i) {
    int pipe_[2];
    if (pipe(pipe_) != 0) break;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the write end of the pipe, and its copy of the read end
    // is closed.
    posix_spawn_file_actions_adddup2(&actions, pipe_[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_[0]);
    std::string flag = "--cold-read";
    std::string where = folder;
    char* arguments[] = {self.data(), flag.data(), where.data(), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its own write end, or the read loop below would never see the end of
    // the output.
    close(pipe_[1]);
    std::string output;
    char chunk[256];
    // Output is drained before waiting, because a child blocked on a full pipe would never exit.
    // If nothing was spawned, no writer is left and the loop ends at once.
    for (ssize_t got; (got = read(pipe_[0], chunk, sizeof chunk)) > 0;) output.append(chunk, got);
    close(pipe_[0]);
    int status = 0;
    if (spawned == 0) waitpid(child, &status, 0);
    double load = 0, first = 0, warm = 0;
    ++result.processes;
    // spawned is tested first because status stays 0 when no child ran and would pass for a normal
    // exit. Requiring all three numbers also rejects incomplete output.
    if (spawned != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(output.c_str(), "cold load=%lf first=%lf warm=%lf", &load, &first, &warm) !=
            3) {
      ++result.failed;
      continue;
    }
    loads.push_back(load);
    firsts.push_back(first);
    warms.push_back(warm);
  }
  result.load = Summarize(loads);
  result.first = Summarize(firsts);
  result.warm = Summarize(warms);
  return result;
}

}  // namespace idmod::bench
