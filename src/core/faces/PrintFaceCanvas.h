// The faces for print with GDI: the print template scaled into a DIB section, the texts in "黑体"
// at the scaled size, smoothed, the photo laid on smoothly.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/faces/CardFaces.h"

namespace idmod {

// The bytes of the bitmap file of the front or back for print at `dpi`, drawn on the print
// templates among `templates`'s resources; the front shows the photo given as the bytes of a
// 24-bit bitmap file (null: none). Empty when the face could not be drawn.
std::vector<uint8_t> DrawPrintFaceBitmapFile(HMODULE templates, const CardFaces& faces, bool front,
                                             const uint8_t* photoBitmapFile, size_t photoLength,
                                             int dpi);

}  // namespace idmod
