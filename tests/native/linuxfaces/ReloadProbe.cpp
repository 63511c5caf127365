// A library that draws a face, loaded and unloaded by the reload test as a host loads libidmod.so:
// only its own entry point exported, so that it really unloads.
#include <memory>

#include "core/faces/FaceDrawing.h"
#include "core/imaging/CardImages.h"

extern "C" __attribute__((visibility("default"))) size_t DrawResidentFrontBytes() {
  auto record = std::make_unique<idmod::CardRecord>();
  record->PeopleName = u"张晓明";
  record->PeopleAddress = u"北京市东城区景山前街四号院二号楼";
  const idmod::CardFaces faces = idmod::CardFacesFromRecord(*record, idmod::CardKind::kResident);
  return idmod::DrawFaceBitmapFile(nullptr, faces, true, nullptr, 0).size();
}
