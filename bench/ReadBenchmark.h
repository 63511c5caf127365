// Times RDK_Read_Content per card kind and read mode against the floor of the same read, the two
// interleaved so that both meet the same noise of a shared machine.
#pragma once

#include <vector>

#include "BenchFloor.h"
#include "BenchSettings.h"
#include "CardKinds.h"
#include "InstalledLibrary.h"
#include "ReaderModuleShare.h"
#include "Statistics.h"

namespace idmod::bench {

struct ReadRow {
  const CardKindCase* kind = nullptr;
  int mode = 0;
  Summary read;    // milliseconds
  Summary floor;   // count 0 for a mode without a floor
  Summary module;  // the simulated reader module's own calls
  int failedReads = 0;
  int failedFloors = 0;
};

// The data the floor works on, from the current card's mode-1 read; false when it is missing.
bool CaptureFloorCard(const InstalledLibrary& library, const CardKindCase& kind, FloorCard& card);

// Faces the floor drew pixel for pixel as the read drew them, of those compared.
struct FaceAgreement {
  int compared = 0;
  int matched = 0;
  int jpegsMatched = 0;  // face JPEGs byte for byte the read's
  int photoJpegsMatched = 0;  // of one photo JPEG per card kind
};

std::vector<ReadRow> BenchmarkReads(InstalledLibrary& library, BenchFloor& floor,
                                    ReaderModuleShare& module, const BenchSettings& settings,
                                    FaceAgreement& faces);

}  // namespace idmod::bench
