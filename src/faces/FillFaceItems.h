// Fills a card kind's face renderer with the current card's items, as the image pipeline does
// before it saves the faces.
#pragma once

#include "carddata/CardRecord.h"
#include "faces/ForeignNewFaceRenderer.h"
#include "faces/ForeignOldFaceRenderer.h"
#include "faces/PermitFaceRenderer.h"
#include "faces/ResidentFaceRenderer.h"

namespace idmod {

void FillFaceItems(ResidentFaceRenderer& renderer, const CardRecord& record);
void FillFaceItems(PermitFaceRenderer& renderer, const CardRecord& record);
void FillFaceItems(ForeignOldFaceRenderer& renderer, const CardRecord& record);
void FillFaceItems(ForeignNewFaceRenderer& renderer, const CardRecord& record);

}  // namespace idmod
