// Times the Linux faces: both faces of each sample card drawn and encoded as JPEG at quality 100,
// as a mode-1 read makes them. Medians over many runs after a warm-up; the first face (which loads
// the font) is reported on its own. Build it without sanitizers for figures worth keeping:
//   cmake -S . -B build/native-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DIDMOD_SANITIZE=OFF
//   cmake --build build/native-release --target linuxfaces_bench
//   build/native-release/bin/linuxfaces_bench [runs]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "SampleFaces.h"
#include "core/imaging/CardImages.h"
#include "platform/FaceCanvas.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// Takes the value at the rounded-down position, without interpolation: of 4 values the median is
// index 1 (0.5 * 3 = 1.5), and of 300 the 95th percentile is index 284. The list must not be
// empty, since size() - 1 would wrap around.
double Quantile(std::vector<double> values, double q) {
  std::sort(values.begin(), values.end());
  return values[static_cast<size_t>(q * static_cast<double>(values.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
  using namespace idmod;
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
  constexpr int kWarmUp = 20;

  const test::SampleCard first = test::ReadSampleCard("resident");
  const CardFaces firstFaces = CardFacesFromRecord(*first.record, first.kind);
  const Clock::time_point coldStart = Clock::now();
  const std::vector<uint8_t> coldFace =
      DrawFaceBitmapFile(nullptr, firstFaces, true, first.record->BMPData, kBMPDataSize);
  const double cold = Milliseconds(Clock::now() - coldStart);
  if (coldFace.empty()) {
    std::fprintf(stderr, "the first face did not draw\n");
    return 1;
  }
  std::printf("first face of the process (font loaded): %.2f ms\n", cold);
  std::printf("both faces drawn and encoded (JPEG quality 100), %d runs after %d; milliseconds\n",
              runs, kWarmUp);
  std::printf("%-18s %8s %8s %8s %8s %8s\n", "sample card", "draw", "encode", "total", "p95",
              "jpeg KB");
  std::vector<double> allTotals;
  for (const test::SampleCardFaces& sample : test::kSampleCardFaces) {
    const test::SampleCard card = test::ReadSampleCard(sample.card);
    const CardFaces faces = CardFacesFromRecord(*card.record, card.kind);
    std::vector<double> draws, encodes, totals;
    size_t jpegBytes = 0;
    for (int run = 0; run < kWarmUp + runs; ++run) {
      const Clock::time_point start = Clock::now();
      const std::vector<uint8_t> front =
          DrawFaceBitmapFile(nullptr, faces, true, card.record->BMPData, kBMPDataSize);
      const std::vector<uint8_t> back =
          DrawFaceBitmapFile(nullptr, faces, false, card.record->BMPData, kBMPDataSize);
      const Clock::time_point drawn = Clock::now();
      std::vector<uint8_t> frontJpeg, backJpeg;
      const bool encoded = EncodeJpeg(BitmapFileRows(front.data(), front.size()), 100, frontJpeg) &&
                           EncodeJpeg(BitmapFileRows(back.data(), back.size()), 100, backJpeg);
      const Clock::time_point end = Clock::now();
      if (!encoded) {
        std::fprintf(stderr, "%s: a face did not encode\n", sample.card);
        return 1;
      }
      if (run < kWarmUp) continue;
      draws.push_back(Milliseconds(drawn - start));
      encodes.push_back(Milliseconds(end - drawn));
      totals.push_back(Milliseconds(end - start));
      jpegBytes = frontJpeg.size() + backJpeg.size();
    }
    allTotals.insert(allTotals.end(), totals.begin(), totals.end());
    std::printf("%-18s %8.2f %8.2f %8.2f %8.2f %8.1f\n", sample.card, Quantile(draws, 0.5),
                Quantile(encodes, 0.5), Quantile(totals, 0.5), Quantile(totals, 0.95),
                static_cast<double>(jpegBytes) / 1024.0);
  }
  std::printf("%-18s %8s %8s %8.2f %8.2f\n", "all", "", "", Quantile(allTotals, 0.5),
              Quantile(allTotals, 0.95));
  return 0;
}
