// The pictures a read makes of the card, on every platform: the two faces of a mode-1 read drawn
// on the platform's canvas (platform/FaceCanvas.h) as the templates and layouts say, as bitmap
// files, JPEG files and Base64 texts, the photo's JPEG, and the faces for print at true card size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/faces/FaceDrawing.h"
#include "core/faces/PhotoRules.h"
#include "core/kinds/CardKind.h"
#include "core/kinds/CardRecord.h"
#include "core/kinds/FaceLayout.h"
#include "platform/FaceCanvas.h"

namespace idmod {

// After a mode-1 read: draws the card kind's faces from the record on the templates of the
// library (`library`: the platform's handle of it, whose resources hold the templates on
// Windows), saves both as bitmap files under the kind's face file names, converts each to
// "front.jpg" and "back.jpg" in `folder`, and stores their Base64 texts in Base64Front and
// Base64Back and the bytes of both faces' files in FrontFace and BackFace. Both files of a face
// are written whatever came out: a face that could not be drawn or encoded leaves empty files,
// never an earlier card's. Always 0; nothing is reported.
int RunCardImagePipeline(void* library, const std::wstring& folder, CardRecord& record,
                         CardKind kind);

// Converts the bytes of a bitmap file into a JPEG file. `size` holds the output capacity on entry
// and the JPEG's length on return (0 for bytes that are no bitmap); when the capacity is too
// small the result is false and `size` is the length that would be needed.
bool BitmapToJpeg(const uint8_t* bitmap, int32_t bitmapLength, uint8_t* output, int32_t& size,
                  int32_t quality);

// Fills JpgData, JpgLength and Base64Jpg from BMPData; when no JPEG bytes came out, Base64Jpg
// keeps its value.
void FillPhotoJpeg(CardRecord& record);

// The front or back of the card in `record` (read as `kind`) at true card size at `dpi`, as the
// bytes of a bitmap file or of a JPEG file; empty when it could not be drawn or encoded.
std::vector<uint8_t> MakePrintFaceImage(void* library, const CardRecord& record, CardKind kind,
                                        bool front, bool jpeg, int dpi);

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
