/*
 * Each overload builds its card kind's items from the record and hands them over in one SetItems
 * call, which replaces the whole set, so no text of an earlier card stays behind.
 */
#include "faces/FillFaceItems.h"

#include "faces/FaceItemsFromRecord.h"

namespace idmod {

void FillFaceItems(ResidentFaceRenderer& renderer, const CardRecord& record) {
  renderer.SetItems(ResidentItemsFromRecord(record));
}

void FillFaceItems(PermitFaceRenderer& renderer, const CardRecord& record) {
  renderer.SetItems(PermitItemsFromRecord(record));
}

void FillFaceItems(ForeignOldFaceRenderer& renderer, const CardRecord& record) {
  renderer.SetItems(ForeignOldItemsFromRecord(record));
}

void FillFaceItems(ForeignNewFaceRenderer& renderer, const CardRecord& record) {
  renderer.SetItems(ForeignNewItemsFromRecord(record));
}

}  // namespace idmod
