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

// The bytes of the 24-bit bitmap file of `rows`: bottom row first, rows padded to 4 bytes, and
// the image size in the info header as GDI leaves it when it copies a face's pixels out. Empty
// for rows that hold no pixels.
std::vector<uint8_t> FaceBitmapFile(const FaceRows& rows);

// The pixel rows of an uncompressed 24-bit bitmap file (as UsablePhotoPixels takes it), for the
// JPEG encoder, which only reads them; `top` is null for bytes that are no such file.
FaceRows BitmapFileRows(const uint8_t* bitmapFile, size_t length);

// One face drawn (the template's size): the face's texts placed by its layout and, on the front,
// the photo given as the bytes of a 24-bit bitmap file (null or not a bitmap file: the template's
// photo area stays, never an earlier card's photo), as the bytes of its bitmap file and, when
// `jpegQuality` is not 0, of its JPEG at that quality, encoded from the same pixels. Both empty
// when the face could not be drawn (no layout or template, or its texts but no font to print
// them in); the JPEG alone when it could not be encoded.
FaceImage DrawFaceImage(void* library, const CardFaces& faces, bool front,
                        const uint8_t* photoBitmapFile, size_t photoLength, int jpegQuality);

// The bitmap file of DrawFaceImage alone.
std::vector<uint8_t> DrawFaceBitmapFile(void* library, const CardFaces& faces, bool front,
                                        const uint8_t* photoBitmapFile, size_t photoLength);

// The bytes of the bitmap file of the front or back for print at `dpi`: the print template
// scaled to card size, the texts at their scaled places with grey edges, the photo laid on
// smoothly. Empty when the face could not be drawn.
std::vector<uint8_t> DrawPrintFaceBitmapFile(void* library, const CardFaces& faces, bool front,
                                             const uint8_t* photoBitmapFile, size_t photoLength,
                                             int dpi);

}  // namespace idmod
