#pragma once

#include <string>

#include "carddata/CardKind.h"
#include "carddata/CardRecord.h"
#include "reader/ReaderSession.h"

namespace idmod {

// After a mode-1 read: draws the card kind's faces from the record and saves
// both as bitmap files, converts each to "front.jpg" and
// "back.jpg" in the module folder, and stores their Base64 texts in
// Base64Front and Base64Back. Always 0; nothing is reported.
int RunCardImagePipeline(ReaderSession& session, CardRecord& record, CardKind kind);

}  // namespace idmod
