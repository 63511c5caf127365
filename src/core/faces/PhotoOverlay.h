// The holder's photo laid over a face by the portable photo steps: keyed as the layout says,
// stretched as GDI stretches, the key colour letting the template show through.
#pragma once

#include <windows.h>

#include "core/kinds/FaceLayout.h"

namespace idmod {

// Both bitmaps are 24-bit DIB sections, as the drawer loads the template and the photo; with
// either of another kind the face is left without the photo. `face` may be selected into a
// context: pending drawing is flushed before its pixels are touched.
void OverlayPhoto(HBITMAP face, HBITMAP photo, const PhotoPlacement& placement);

}  // namespace idmod
