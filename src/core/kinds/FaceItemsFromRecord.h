// Each card kind's complete set of face items from the card record, as the image pipeline stores
// them before it draws the faces.
#pragma once

#include "core/kinds/CardRecord.h"
#include "core/kinds/FaceItems.h"

namespace idmod {

ResidentItems ResidentItemsFromRecord(const CardRecord& record);
PermitItems PermitItemsFromRecord(const CardRecord& record);
ForeignOldItems ForeignOldItemsFromRecord(const CardRecord& record);
ForeignNewItems ForeignNewItemsFromRecord(const CardRecord& record);

}  // namespace idmod
