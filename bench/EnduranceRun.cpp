/*
 * Reads the four sample cards in turn, thousands of times, with few GDI handles left, and checks
 * that the output stays the same. Before the table is filled, each kind is read once and its
 * fields and files are kept as references. The loop then counts failed reads, compares files at
 * intervals and samples the memory. The last card read is finally compared in full, and its number
 * is also checked against the sample's description.
 */
#include "EnduranceRun.h"

#include "CardKinds.h"
#include "GdiHandleFill.h"
#include "ProcessCounters.h"
#include "Progress.h"
#include "Stopwatch.h"

namespace idmod::bench {
namespace {

using Bytes = std::vector<uint8_t>;

// Fields of every card kind, fetched as UTF-16; the Base64 texts carry the photo and both faces.
const char* const kCheckedFields[] = {
    "GetPeopleNameU",    "GetPeopleSexU",          "GetPeopleNationU",      "GetPeopleBirthdayU",
    "GetPeopleAddressU", "GetPeopleIDCodeU",       "GetDepartmentU",        "GetStartDateU",
    "GetEndDateU",       "GetPeopleChineseNameU",  "GetPassCheckIDU",       "GetStandbyENameU",
    "Getbase64JpgDataU", "Getbase64FrontBMPDataU", "Getbase64backBMPDataU",
};

struct CardOutput {
  std::vector<std::wstring> fields;
  std::vector<Bytes> files;  // front face, back face, front.jpg, back.jpg
};

// Must run right after the read of `kind` and before the next one: resident and permit-hk share
// front.bmp and back.bmp, and all kinds share the two JPEG names.
CardOutput CaptureOutput(const InstalledLibrary& library, const CardKindCase& kind) {
  CardOutput output;
  std::vector<wchar_t> buffer(400000);
  for (const char* name : kCheckedFields) {
    const auto fetch = library.Export<WideFieldFn>(name);
    int size = static_cast<int>(buffer.size() * sizeof(wchar_t));
    const bool delivered = fetch != nullptr && fetch(buffer.data(), &size) == 1;
    // The placeholder keeps the list aligned with kCheckedFields, so index 5 stays the same field
    // even when an earlier one fails.
    output.fields.push_back(delivered ? std::wstring(buffer.data()) : L"<not delivered>");
  }
  for (const wchar_t* file : {kind.frontFile, kind.backFile, L"front.jpg", L"back.jpg"}) {
    output.files.push_back(ReadWholeFile(library.File(file)));
  }
  return output;
}

bool FilesMatch(const InstalledLibrary& library, const CardKindCase& kind,
                const CardOutput& reference) {
  // Only the files are compared, but the capture calls the field accessors as well, so they too
  // are exercised while handles are scarce.
  return CaptureOutput(library, kind).files == reference.files;
}

// The card's number as its sample description gives it, "PeopleIDCode = ..." in NAME.txt.
std::wstring DescribedNumber(const std::wstring& samplesFolder, const CardKindCase& kind) {
  const Bytes text = ReadWholeFile(samplesFolder + L"\\" + kind.sample + L".txt");
  const std::string all(text.begin(), text.end());
  // The leading newline makes the key match only at the start of a line, not inside another one.
  const std::string key = "\nPeopleIDCode = ";
  const size_t at = all.find(key);
  if (at == std::string::npos) return std::wstring();
  const size_t start = at + key.size();
  // Without a line end after the number this is npos, and substr then takes the rest of the text.
  const size_t end = all.find_first_of("\r\n", start);
  const std::string number = all.substr(start, end - start);
  return std::wstring(number.begin(), number.end());
}

// Position of GetPeopleIDCodeU in kCheckedFields, counted from 0; reordering that list means
// changing this.
constexpr size_t kIdCodeField = 5;
constexpr int kCheckEvery = 250;

}  // namespace

EnduranceResult RunEndurance(InstalledLibrary& library, const BenchSettings& settings) {
  EnduranceResult result;
  const auto& kinds = CardKinds();
  std::vector<CardOutput> references;
  for (const CardKindCase& kind : kinds) {
    library.PutCard(kind.sample);
    if (library.Read(1) != 1) {
      result.problem = std::string("the reference read of ") + kind.label + " failed";
      return result;
    }
    references.push_back(CaptureOutput(library, kind));
    // ReadWholeFile gives an empty vector for a missing file, so this catches an absent face as
    // well as a short one.
    if (references.back().files[0].size() < 290000) {
      result.problem = std::string("no front face from the reference read of ") + kind.label;
      return result;
    }
  }

  Progress("endurance: filling the GDI handle table");
  test::GdiHandleFill fill(static_cast<size_t>(settings.spareGdiHandles));
  result.handlesHeld = fill.Held();
  // Counted after the fill, so the handles it holds are not mistaken for leaked ones.
  result.freeHandlesBefore = test::FreeGdiHandles();
  result.privateBefore = test::PrivateBytes();
  const int reads = settings.enduranceReads;
  // 10000 reads sample every 1000th; fewer than 10 sample each read, which keeps the modulo below
  // from dividing by zero.
  const int trendStep = reads >= 10 ? reads / 10 : 1;
  Stopwatch watch;
  size_t last = 0;
  for (int read = 0; read < reads; ++read) {
    last = static_cast<size_t>(read) % kinds.size();
    library.PutCard(kinds[last].sample);
    if (library.Read(1) != 1) ++result.failedReads;
    // With 10000 reads this checks after reads 250, 500 and so on up to 9750, 39 times; the last
    // read is left to the full check below, making 40.
    if (read % kCheckEvery == kCheckEvery - 1 && read != reads - 1) {
      ++result.faceChecks;
      if (!FilesMatch(library, kinds[last], references[last])) ++result.faceChecksFailed;
    }
    if ((read + 1) % trendStep == 0) {
      result.privateTrend.push_back(test::PrivateBytes());
      Progress("endurance: %d of %d reads", read + 1, reads);
    }
  }
  result.seconds = watch.Milliseconds() / 1000.0;
  result.reads = reads;
  // Both closing figures are taken before the final capture, whose buffers would otherwise count
  // as growth.
  result.privateAfter = test::PrivateBytes();
  result.freeHandlesAfter = test::FreeGdiHandles();

  const CardKindCase& lastKind = kinds[last];
  const CardOutput output = CaptureOutput(library, lastKind);
  result.lastKind = lastKind.label;
  const std::wstring described = DescribedNumber(settings.samplesFolder, lastKind);
  // Matching the reference only proves that nothing changed since the first read; the described
  // number is an independent source that shows it is the right card.
  result.lastFieldsRight = output.fields == references[last].fields && !described.empty() &&
                           output.fields[kIdCodeField] == described;
  result.lastFilesRight = output.files == references[last].files;
  ++result.faceChecks;
  if (!result.lastFilesRight) ++result.faceChecksFailed;
  return result;
}

}  // namespace idmod::bench
