// The order in which every face is drawn, whatever draws it: each text group in its font, its
// texts placed by the layout (the address wrapped with that font's own measurement), then the
// photo on top of them.
#pragma once

#include <cstddef>
#include <string>

#include "core/kinds/FaceLayout.h"
#include "core/faces/FaceTextPlacement.h"

namespace idmod {

// What a platform's drawer does for the steps of one face.
class FaceSurface {
 public:
  virtual ~FaceSurface() = default;
  // The group's font and character spacing hold for the calls that follow, until its end.
  virtual void BeginTextGroup(const TextGroup& group) = 0;
  // Width in points of `text` in the current group's font and spacing.
  virtual int MeasureTextPoints(const std::u16string& text) = 0;
  // `text` with the top left of its first character cell at its point.
  virtual void DrawText(const PlacedText& text) = 0;
  virtual void EndTextGroup(const TextGroup& group) = 0;
  virtual void OverlayPhoto(const PhotoPlacement& placement) = 0;
};

// Draws the texts of a drawn face's groups, then the photo when the layout has a place for it and
// `withPhoto`. Faces of the other frames draw nothing.
void DrawFaceSteps(const FaceLayout& layout, const std::u16string* items, size_t itemCount,
                   bool withPhoto, FaceSurface& surface);

}  // namespace idmod
