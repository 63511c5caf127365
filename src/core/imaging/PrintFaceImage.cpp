/*
 * Turns a card record into one face for print: the record's fields become face texts, the face is
 * drawn as a bitmap file, and that file is returned as it stands or encoded again as a JPEG.
 */
#include "core/imaging/PrintFaceImage.h"

#include <windows.h>

#include "core/faces/CardFaces.h"
#include "core/faces/PrintFaceCanvas.h"
#include "core/faces/PrintFaceRaster.h"
#include "core/imaging/JpegConversion.h"

namespace idmod {

namespace {

constexpr int32_t kPrintJpegQuality = 92;

// Looks only at the two signature bytes; a reset record holds zeros there, so its face is drawn
// without a photo.
bool HoldsDecodedPhoto(const CardRecord& record) {
  return record.BMPData[0] == 'B' && record.BMPData[1] == 'M';
}

}  // namespace

std::vector<uint8_t> MakePrintFaceImage(void* library, const CardRecord& record, CardKind kind,
                                        bool front, bool jpeg, int dpi) {
  const CardFaces faces = CardFacesFromRecord(record, kind);
  const bool withPhoto = HoldsDecodedPhoto(record);
  std::vector<uint8_t> bitmap = DrawPrintFaceBitmapFile(static_cast<HMODULE>(library), faces, front,
                                                        withPhoto ? record.BMPData : nullptr,
                                                        withPhoto ? kBMPDataSize : 0, dpi);
  if (!jpeg || bitmap.empty()) return bitmap;
  // A JPEG of a face is far smaller than its bitmap; the encoder says so if ever it is not.
  std::vector<uint8_t> encoded(bitmap.size());
  int32_t size = static_cast<int32_t>(encoded.size());
  if (!BitmapToJpeg(bitmap.data(), static_cast<int32_t>(bitmap.size()), encoded.data(), size,
                    kPrintJpegQuality)) {
    // A size within the buffer means the failure was not lack of room, so trying again would not
    // help; a larger size is the length needed for the second attempt.
    if (size <= static_cast<int32_t>(encoded.size())) return {};
    encoded.resize(static_cast<size_t>(size));
    if (!BitmapToJpeg(bitmap.data(), static_cast<int32_t>(bitmap.size()), encoded.data(), size,
                      kPrintJpegQuality)) {
      return {};
    }
  }
  encoded.resize(static_cast<size_t>(size));
  SetJpegResolution(encoded, dpi);
  return encoded;
}

}  // namespace idmod
