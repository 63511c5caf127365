// The four card kinds the benchmark reads, each through one sample card, with what a mode-1 read
// of it draws and writes.
#pragma once

#include <array>

#include "core/kinds/FaceLayout.h"

namespace idmod::bench {

struct CardKindCase {
  const char* label;  // also the sample: samples/cards/<label>.card
  int frontTemplate;
  int backTemplate;
  const char* frontFile;
  const char* backFile;
};

// In the order of the card-kind codes 0 to 3; the permit is the Hong Kong one.
inline const std::array<CardKindCase, 4>& CardKinds() {
  static const std::array<CardKindCase, 4> kinds = {{
      {"resident", kResidentFrontTemplate, kResidentBackTemplate, "front.bmp", "back.bmp"},
      {"foreign-old", kForeignOldFrontTemplate, kForeignOldBackTemplate, "ForeignerFront.bmp",
       "Foreignerback.bmp"},
      {"permit-hk", kPermitFrontTemplate, kPermitBackHongKongMacaoTemplate, "front.bmp",
       "back.bmp"},
      {"foreign-new", kForeignNewFrontTemplate, kForeignNewBackTemplate, "NewForeignerFront.bmp",
       "NewForeignerback.bmp"},
  }};
  return kinds;
}

}  // namespace idmod::bench
