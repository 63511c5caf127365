/*
 * Draws both faces through DrawFace with the same items; they differ in layout, and only the front
 * passes the photo on.
 */
#include "faces/ForeignNewFaceRenderer.h"

#include "faces/FaceCanvas.h"
#include "faces/FaceLayout.h"

namespace idmod {

HBITMAP ForeignNewFaceRenderer::DrawFront() {
  return DrawFace(resourceModule(), ForeignNewFrontLayout(), items_.data(), items_.size(), photo());
}

HBITMAP ForeignNewFaceRenderer::DrawBack() {
  return DrawFace(resourceModule(), ForeignNewBackLayout(), items_.data(), items_.size(), nullptr);
}

}  // namespace idmod
