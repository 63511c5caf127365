// The four card kinds the benchmark reads, each through one sample card, with what a mode-1 read
// of it draws and writes.
#pragma once

#include <array>

#include "core/kinds/FaceLayout.h"

namespace idmod::bench {

struct CardKindCase {
  const char* label;
  const wchar_t* sample;  // samples/cards/<sample>.card
  int frontTemplate;
  int backTemplate;
  const wchar_t* frontFile;
  const wchar_t* backFile;
};

// In the order of the card-kind codes 0 to 3; the permit is the Hong Kong one.
inline const std::array<CardKindCase, 4>& CardKinds() {
  static const std::array<CardKindCase, 4> kinds = {{
      {"resident", L"resident", kResidentFrontTemplate, kResidentBackTemplate, L"front.bmp",
       L"back.bmp"},
      {"foreign-old", L"foreign-old", kForeignOldFrontTemplate, kForeignOldBackTemplate,
       L"ForeignerFront.bmp", L"Foreignerback.bmp"},
      {"permit-hk", L"permit-hk", kPermitFrontTemplate, kPermitBackHongKongMacaoTemplate,
       L"front.bmp", L"back.bmp"},
      {"foreign-new", L"foreign-new", kForeignNewFrontTemplate, kForeignNewBackTemplate,
       L"NewForeignerFront.bmp", L"NewForeignerback.bmp"},
  }};
  return kinds;
}

}  // namespace idmod::bench
