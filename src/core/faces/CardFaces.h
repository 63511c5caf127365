// One card's two faces as the drawer takes them: the kind's items made from the card record, the
// layout of each face and the files they are saved as.
#pragma once

#include <string>
#include <vector>

#include "core/kinds/CardKind.h"
#include "core/kinds/CardRecord.h"
#include "core/kinds/FaceLayout.h"

namespace idmod {

struct CardFaces {
  // Indexed by the kind's item ids (ResidentItem, PermitItem, ...), as its layouts name them.
  std::vector<std::u16string> items;
  const FaceLayout* front = nullptr;
  const FaceLayout* back = nullptr;
  std::u16string frontFileName;
  std::u16string backFileName;
};

// The faces of the card of `kind`; without layouts for a value that is no card kind.
CardFaces CardFacesFromRecord(const CardRecord& record, CardKind kind);

}  // namespace idmod
