// The holder's photo laid over a face, with the key colour letting the template show through.
#pragma once

#include <windows.h>

#include "faces/FaceLayout.h"

namespace idmod {

// Maps near-white pixels of `photo` itself to the key colour as `placement` asks, then copies
// the photo onto the face in `faceDc`. A photo whose size cannot be read is not drawn.
void OverlayPhoto(HDC faceDc, HBITMAP photo, const PhotoPlacement& placement);

}  // namespace idmod
