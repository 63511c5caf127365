// The card faces on Linux: any kind's layouts and items drawn onto the templates with cairo and
// pango, in the same places as the Win32 drawer puts them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/faces/CardFaces.h"

namespace idmod {

// The bytes of one face's bitmap file (24 bits, bottom-up, the template's size): the face's texts
// placed by its layout and, on the front, the photo given as the bytes of a 24-bit bitmap file
// (null or not a bitmap file: the template's photo area stays, never an earlier card's photo).
// Empty when the face could not be drawn (no layout, or its texts but no font to print them in).
// Faces are drawn one at a time; callers on other threads wait for the face in hand.
std::vector<uint8_t> DrawFaceBitmapFile(const CardFaces& faces, bool front,
                                        const uint8_t* photoBitmapFile, size_t photoLength);

}  // namespace idmod
