// The pictures a read makes of the card, on every platform: the two faces of a mode-1 read as
// bitmap files, JPEG files and Base64 texts, the photo's JPEG, and the faces for print.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/kinds/CardKind.h"
#include "core/kinds/CardRecord.h"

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

}  // namespace idmod
