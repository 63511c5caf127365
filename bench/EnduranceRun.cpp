/*
 * Reads the card kinds in turn many times and checks that the library's output stays the same
 * while resources and memory stay level. One reference output is captured for each kind first, and
 * later reads are compared with it. Baseline counters are taken after the references and final
 * ones before the last capture, so the order of these steps decides what counts as a loss.
 */
#include "EnduranceRun.h"

#include "CardKinds.h"
#include "Progress.h"
#include "Stopwatch.h"

namespace idmod::bench {
namespace {

using Bytes = std::vector<uint8_t>;
using Utf16Text = std::vector<Utf16Unit>;

// Fields of every card kind, fetched as UTF-16; the Base64 texts carry the photo and both faces.
const char* const kCheckedFields[] = {
    "GetPeopleNameU",    "GetPeopleSexU",          "GetPeopleNationU",      "GetPeopleBirthdayU",
    "GetPeopleAddressU", "GetPeopleIDCodeU",       "GetDepartmentU",        "GetStartDateU",
    "GetEndDateU",       "GetPeopleChineseNameU",  "GetPassCheckIDU",       "GetStandbyENameU",
    "Getbase64JpgDataU", "Getbase64FrontBMPDataU", "Getbase64backBMPDataU",
};

struct CardOutput {
  std::vector<Utf16Text> fields;
  std::vector<Bytes> files;  // front face, back face, front.jpg, back.jpg
};

// Widens each character by itself, which is right only for ASCII such as card numbers.
Utf16Text Ascii(const std::string& text) { return Utf16Text(text.begin(), text.end()); }

CardOutput CaptureOutput(const InstalledLibrary& library, const CardKindCase& kind) {
  CardOutput output;
  // The buffer has 1048576 units to leave room for the Base64 texts, and its size is passed in
  // bytes.
  std::vector<Utf16Unit> buffer(1 << 20);
  for (const char* name : kCheckedFields) {
    const auto fetch = library.Export<WideFieldFn>(name);
    int size = static_cast<int>(buffer.size() * sizeof(Utf16Unit));
    if (fetch != nullptr && fetch(buffer.data(), &size) == 1) {
      // The length comes from the terminating zero, with the buffer's end as the limit, rather
      // than from the size the accessor wrote back.
      size_t length = 0;
      while (length < buffer.size() && buffer[length] != 0) ++length;
      output.fields.emplace_back(buffer.begin(), buffer.begin() + length);
    } else {
      // The placeholder keeps the list aligned with the field names, so that a fixed index always
      // means the same field.
      output.fields.push_back(Ascii("<not delivered>"));
    }
  }
  for (const char* file : {kind.frontFile, kind.backFile, "front.jpg", "back.jpg"}) {
    output.files.push_back(ReadWholeFile(library.File(file)));
  }
  return output;
}

bool FilesMatch(const InstalledLibrary& library, const CardKindCase& kind,
                const CardOutput& reference) {
  return CaptureOutput(library, kind).files == reference.files;
}

// The card's number as its sample description gives it, "PeopleIDCode = ..." in NAME.txt.
Utf16Text DescribedNumber(const std::string& samplesFolder, const CardKindCase& kind) {
  const Bytes text =
      ReadWholeFile(samplesFolder + Host().separator + kind.label + ".txt");
  const std::string all(text.begin(), text.end());
  // The newline in front ties the match to the start of a line, so a longer key ending in the same
  // word is not taken.
  const std::string key = "\nPeopleIDCode = ";
  const size_t at = all.find(key);
  if (at == std::string::npos) return Utf16Text();
  const size_t start = at + key.size();
  // Without a line end after the number, the count becomes very large and substr stops at the end
  // of the text.
  const size_t end = all.find_first_of("\r\n", start);
  return Ascii(all.substr(start, end - start));
}

// The position of GetPeopleIDCodeU in kCheckedFields; it has to follow any reordering of that
// list.
constexpr size_t kIdCodeField = 5;
constexpr int kCheckEvery = 250;

}  // namespace

EnduranceResult RunEndurance(InstalledLibrary& library, const BenchSettings& settings) {
  EnduranceResult result;
  const auto& kinds = CardKinds();
  std::vector<CardOutput> references;
  for (const CardKindCase& kind : kinds) {
    library.PutCard(kind.label);
    if (library.Read(1) != 1) {
      result.problem = std::string("the reference read of ") + kind.label + " failed";
      return result;
    }
    references.push_back(CaptureOutput(library, kind));
    // Checked here because a reference without a proper front face would make every later
    // comparison meaningless.
    if (references.back().files[0].size() < 290000) {
      result.problem = std::string("no front face from the reference read of ") + kind.label;
      return result;
    }
  }

  // Taken before the baseline and kept until the function returns, so what it holds is in both
  // counts and never looks like a loss.
  const std::unique_ptr<EnduranceHold> hold = HoldForEndurance(settings);
  if (hold != nullptr) {
    result.held = hold->Description();
    result.handlesHeld = hold->Held();
  }
  const LeakCount& leak = Host().enduranceLeak;
  result.countBefore = leak.count();
  result.memoryBefore = MemoryInUse();
  const int reads = settings.enduranceReads;
  // Gives about ten samples: 10000 reads are sampled every 1000, 25 reads every 2, and fewer than
  // 10 after each read.
  const int trendStep = reads >= 10 ? reads / 10 : 1;
  Stopwatch watch;
  size_t last = 0;
  for (int read = 0; read < reads; ++read) {
    last = static_cast<size_t>(read) % kinds.size();
    library.PutCard(kinds[last].label);
    if (library.Read(1) != 1) ++result.failedReads;
    // Every 250th read is checked, except the very last, which is checked after the loop. With
    // 10000 reads that makes 39 checks here and 40 in all.
    if (read % kCheckEvery == kCheckEvery - 1 && read != reads - 1) {
      ++result.faceChecks;
      if (!FilesMatch(library, kinds[last], references[last])) ++result.faceChecksFailed;
    }
    if ((read + 1) % trendStep == 0) {
      result.memoryTrend.push_back(MemoryInUse());
      Progress("endurance: %d of %d reads", read + 1, reads);
    }
  }
  result.seconds = watch.Milliseconds() / 1000.0;
  result.reads = reads;
  // Measured before the final capture, so its large buffer is not counted as growth.
  result.memoryAfter = MemoryInUse();
  result.countAfter = leak.count();

  const CardKindCase& lastKind = kinds[last];
  const CardOutput output = CaptureOutput(library, lastKind);
  result.lastKind = lastKind.label;
  const Utf16Text described = DescribedNumber(settings.samplesFolder, lastKind);
  // Matching the reference shows only that nothing changed; the number from the sample's
  // description also shows that it was right. An empty description counts as a failure.
  result.lastFieldsRight = output.fields == references[last].fields && !described.empty() &&
                           output.fields[kIdCodeField] == described;
  result.lastFilesRight = output.files == references[last].files;
  ++result.faceChecks;
  if (!result.lastFilesRight) ++result.faceChecksFailed;
  return result;
}

}  // namespace idmod::bench
