// The faces drawn on the platform's canvas (platform/FaceCanvas.h): the catalogue faces as the
// templates and layouts say, and the faces for print at true card size. Compiled into each
// platform's faces library, beside the canvas it draws on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/faces/CardFaces.h"
#include "core/faces/PhotoRules.h"
#include "core/kinds/FaceLayout.h"
#include "platform/FaceCanvas.h"

namespace idmod {

// Draws `layout`'s face on its template's canvas: a drawn face gets its texts and, with `photo`
// and a place for it, the photo; a copied one is copied onto itself; one used as loaded stays.
// False when its texts could not be printed (no font): a face without its holder's particulars
// is no face.
bool DrawFaceOn(FaceCanvas& canvas, const FaceLayout& layout, const std::u16string* items,
                size_t itemCount, const KeyedPhoto* photo);

// The bytes of one face's bitmap file (the template's size, at the display's colour depth): the
// face's texts placed by its layout and, on the front, the photo given as the bytes of a 24-bit
// bitmap file (null or not a bitmap file: the template's photo area stays, never an earlier
// card's photo). Empty when the face could not be drawn (no layout or template, or its texts but
// no font to print them in).
std::vector<uint8_t> DrawFaceBitmapFile(void* library, const CardFaces& faces, bool front,
                                        const uint8_t* photoBitmapFile, size_t photoLength);

// The bytes of the bitmap file of the front or back for print at `dpi`: the print template
// scaled to card size, the texts at their scaled places with grey edges, the photo laid on
// smoothly. Empty when the face could not be drawn.
std::vector<uint8_t> DrawPrintFaceBitmapFile(void* library, const CardFaces& faces, bool front,
                                             const uint8_t* photoBitmapFile, size_t photoLength,
                                             int dpi);

}  // namespace idmod
