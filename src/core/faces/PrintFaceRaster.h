// The pixel work of the faces for print that is the same on every platform: the print template
// decoded and scaled to the asked size, the holder's photo laid on smoothly, the result as the
// bytes of a bitmap file, and the JPEG's resolution.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/faces/PhotoRules.h"
#include "core/faces/PrintFaceLayout.h"
#include "platform/FaceCanvas.h"

namespace idmod {

// Decodes the template's JPEG bytes and scales them onto `rows` (area averages to a smaller size,
// bilinear to a larger one). False, with `rows` untouched, for bytes that are not a JPEG.
bool ScalePrintTemplate(const uint8_t* jpeg, size_t length, const FaceRows& rows);

// Lays the keyed photo into `box`, resampled bilinearly; the key colour is transparent and its
// edges blend into the template. Nothing is drawn outside the rows.
void LayPrintPhoto(const KeyedPhoto& photo, const PrintPhotoBox& box, const FaceRows& rows);

// The rows as a 24-bit bottom-up bitmap file that says its resolution.
std::vector<uint8_t> PrintBitmapFile(const FaceRows& rows, int dpi);

// Sets the resolution in a JFIF header to `dpi`, so that a program that prints the JPEG prints it
// at card size; other JPEGs stay as they are.
void SetJpegResolution(std::vector<uint8_t>& jpeg, int dpi);

}  // namespace idmod
