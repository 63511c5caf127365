#include "ReadBenchmark.h"

#include <algorithm>

#include "Progress.h"
#include "Stopwatch.h"

namespace idmod::bench {
namespace {

constexpr int kModes[] = {1, 3, 4};

enum class Floor { kNone, kFull, kPhoto };

Floor FloorOfMode(int mode) {
  if (mode == 1) return Floor::kFull;
  if (mode == 3) return Floor::kPhoto;
  return Floor::kNone;
}

bool RunFloor(BenchFloor& floor, Floor which, const FloorCard& card) {
  return which == Floor::kFull ? floor.FullRead(card) : floor.PhotoRead(card);
}

bool FetchBlock(const InstalledLibrary& library, const char* accessor,
                std::vector<uint8_t>& block) {
  const auto fetch = library.Export<BlockFieldFn>(accessor);
  block.assign(1024, 0);
  int size = static_cast<int>(block.size());
  return fetch != nullptr && fetch(block.data(), &size) == 1;
}

ReadRow TimeMode(InstalledLibrary& library, BenchFloor& floor, ReaderModuleShare& module,
                 const FloorCard& card, int mode, int reads) {
  ReadRow row;
  row.kind = card.kind;
  row.mode = mode;
  const Floor which = FloorOfMode(mode);
  const bool residentCard = card.kind == &CardKinds()[0];
  std::vector<double> readTimes;
  std::vector<double> floorTimes;
  std::vector<double> moduleTimes;
  for (int i = 0; i < reads; ++i) {
    // Alternating which goes first keeps either from always finding the other's files warm.
    for (int turn = 0; turn < 2; ++turn) {
      if ((turn == 0) == (i % 2 == 0)) {
        Stopwatch watch;
        const int result = library.Read(mode);
        readTimes.push_back(watch.Milliseconds());
        if (result != 1) ++row.failedReads;
      } else if (which != Floor::kNone) {
        Stopwatch watch;
        const bool done = RunFloor(floor, which, card);
        floorTimes.push_back(watch.Milliseconds());
        if (!done) ++row.failedFloors;
      }
    }
    Stopwatch watch;
    module.Read(residentCard);
    moduleTimes.push_back(watch.Milliseconds());
  }
  row.read = Summarize(readTimes);
  row.floor = Summarize(floorTimes);
  row.module = Summarize(moduleTimes);
  return row;
}

constexpr size_t kBitmapHeaders = 54;

bool SamePixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  return a.size() == b.size() && a.size() > kBitmapHeaders &&
         std::equal(a.begin() + kBitmapHeaders, a.end(), b.begin() + kBitmapHeaders);
}

// The photo's JPEG as the read delivered it.
std::vector<uint8_t> DeliveredJpeg(const InstalledLibrary& library) {
  std::vector<uint8_t> jpeg(38862);
  int size = static_cast<int>(jpeg.size());
  const auto fetch = library.Export<BlockFieldFn>("GetJpgData");
  if (fetch == nullptr || fetch(jpeg.data(), &size) != 1 || size < 0) return {};
  jpeg.resize(static_cast<size_t>(size));
  return jpeg;
}

}  // namespace

bool CaptureFloorCard(const InstalledLibrary& library, const CardKindCase& kind, FloorCard& card) {
  card.kind = &kind;
  card.textExportBytes = ReadWholeFile(library.File("wz.txt")).size();
  return FetchBlock(library, "GetWltData", card.compressedPhoto) &&
         FetchBlock(library, "GetFPDate", card.fingerprint) && card.textExportBytes > 0;
}

std::vector<ReadRow> BenchmarkReads(InstalledLibrary& library, BenchFloor& floor,
                                    ReaderModuleShare& module, const BenchSettings& settings,
                                    FaceAgreement& faces) {
  std::vector<ReadRow> rows;
  for (const CardKindCase& kind : CardKinds()) {
    Progress("timing reads of %s", kind.label);
    library.PutCard(kind.label);
    int failedWarmups = 0;
    for (int i = 0; i < settings.warmupReads; ++i) {
      if (library.Read(1) != 1) ++failedWarmups;
    }
    FloorCard card;
    const bool resident = &kind == &CardKinds()[0];
    bool captured = CaptureFloorCard(library, kind, card);
    if (captured) {
      module.Read(resident);
      captured = floor.Plan(module.TextRecord(), card);
    }
    for (int i = 0; captured && i < settings.warmupReads; ++i) {
      floor.FullRead(card);
      module.Read(resident);
    }
    if (captured && library.Read(1) == 1 && floor.FullRead(card)) {
      faces.compared += 2;
      faces.matched += SamePixels(floor.FrontBitmap(), ReadWholeFile(library.File(kind.frontFile)));
      faces.matched += SamePixels(floor.BackBitmap(), ReadWholeFile(library.File(kind.backFile)));
      faces.jpegsMatched += floor.FrontJpeg() == ReadWholeFile(library.File("front.jpg"));
      faces.jpegsMatched += floor.BackJpeg() == ReadWholeFile(library.File("back.jpg"));
      faces.photoJpegsMatched += floor.PhotoJpeg() == DeliveredJpeg(library);
    }
    for (int mode : kModes) {
      ReadRow row = captured ? TimeMode(library, floor, module, card, mode, settings.timedReads)
                             : ReadRow{&kind, mode, {}, {}, {}, settings.timedReads, 0};
      if (mode == 1) row.failedReads += failedWarmups;
      rows.push_back(row);
    }
  }
  return rows;
}

}  // namespace idmod::bench
