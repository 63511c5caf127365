#include "core/faces/CardFaces.h"

#include "core/kinds/CardKindTable.h"

namespace idmod {

CardFaces CardFacesFromRecord(const CardRecord& record, CardKind kind) {
  CardFaces faces;
  const CardKindRules* rules = RulesOf(kind);
  if (rules == nullptr) return faces;
  faces.frontFileName = rules->frontFileName;
  faces.backFileName = rules->backFileName;
  faces.items = rules->faceItems(record);
  faces.front = &rules->frontLayout(record);
  faces.back = &rules->backLayout(record);
  return faces;
}

}  // namespace idmod
