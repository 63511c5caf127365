#include "core/faces/CardFaces.h"

#include "core/kinds/CardKindTable.h"
#include "core/faces/FaceItemDerivation.h"
#include "core/faces/FaceItemsFromRecord.h"

namespace idmod {
namespace {

template <size_t N>
std::vector<std::u16string> ItemList(const std::array<std::u16string, N>& items) {
  return {items.begin(), items.end()};
}

}  // namespace

CardFaces CardFacesFromRecord(const CardRecord& record, CardKind kind) {
  CardFaces faces;
  const CardKindRules* rules = RulesOf(kind);
  if (rules == nullptr) return faces;
  faces.frontFileName = rules->frontFileName;
  faces.backFileName = rules->backFileName;
  switch (kind) {
    case CardKind::kResident:
      faces.items = ItemList(ResidentItemsFromRecord(record));
      faces.front = &ResidentFrontLayout();
      faces.back = &ResidentBackLayout();
      break;
    case CardKind::kForeignOld:
      faces.items = ItemList(ForeignOldItemsFromRecord(record));
      faces.front = &ForeignOldFrontLayout();
      faces.back = &ForeignOldBackLayout();
      break;
    case CardKind::kPermit:
      faces.items = ItemList(PermitItemsFromRecord(record));
      faces.front = &PermitFrontLayout();
      // The back of Hong Kong and Macao residents or of Taiwan residents, by the pass number.
      faces.back = &PermitBackLayout(PermitKind(faces.items[PermitItem::kPassNumber]));
      break;
    case CardKind::kForeignNew:
      faces.items = ItemList(ForeignNewItemsFromRecord(record));
      faces.front = &ForeignNewFrontLayout();
      faces.back = &ForeignNewBackLayout();
      break;
  }
  return faces;
}

}  // namespace idmod
