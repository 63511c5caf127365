/*
 * Both faces come from DrawFace and share one item array; the back has its own layout and is given
 * no photo.
 */
#include "faces/ForeignOldFaceRenderer.h"

#include "faces/FaceCanvas.h"
#include "faces/FaceLayout.h"

namespace idmod {

HBITMAP ForeignOldFaceRenderer::DrawFront() {
  return DrawFace(resourceModule(), ForeignOldFrontLayout(), items_.data(), items_.size(), photo());
}

HBITMAP ForeignOldFaceRenderer::DrawBack() {
  return DrawFace(resourceModule(), ForeignOldBackLayout(), items_.data(), items_.size(), nullptr);
}

}  // namespace idmod
