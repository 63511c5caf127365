#include "core/imaging/CardImagePipeline.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/faces/CardFaces.h"
#include "core/faces/PrintFaceRaster.h"
#include "core/imaging/Base64.h"
#include "core/imaging/FaceImages.h"
#include "core/files/OutputFiles.h"
#include "platform/HostText.h"
#include "platform/FaceCanvas.h"

namespace idmod {

namespace {

constexpr int kFaceJpegQuality = 100;
constexpr int kPhotoJpegQuality = 100;
constexpr int kPrintJpegQuality = 92;

bool HoldsDecodedPhoto(const CardRecord& record) {
  return record.BMPData[0] == 'B' && record.BMPData[1] == 'M';
}

// The faces show this card's photo, taken from the record itself, or none when it did not
// decode: never the photo of an earlier card that a photo file still holds.
std::vector<uint8_t> DrawRecordFace(void* library, const CardFaces& faces, bool front,
                                    const CardRecord& record, int dpi = 0) {
  const bool withPhoto = HoldsDecodedPhoto(record);
  const uint8_t* photo = withPhoto ? record.BMPData : nullptr;
  const size_t photoLength = withPhoto ? kBMPDataSize : 0;
  if (dpi == 0) return DrawFaceBitmapFile(library, faces, front, photo, photoLength);
  return DrawPrintFaceBitmapFile(library, faces, front, photo, photoLength, dpi);
}

void SaveFace(void* library, const CardFaces& faces, bool front, const std::wstring& folder,
              CardRecord& record) {
  std::vector<uint8_t> bitmap = DrawRecordFace(library, faces, front, record);
  const std::u16string& name = front ? faces.frontFileName : faces.backFileName;
  WriteOwnBlockFile(bitmap.data(), bitmap.size(), JoinPath(folder, AsWide(name)));
  std::vector<uint8_t> jpeg;
  if (!bitmap.empty()) EncodeJpeg(bitmap.data(), bitmap.size(), kFaceJpegQuality, jpeg);
  WriteOwnBlockFile(jpeg.data(), jpeg.size(), JoinPath(folder, front ? L"front.jpg" : L"back.jpg"));
  if (char* text = Base64Alloc(jpeg.data(), jpeg.size())) {
    (front ? record.Base64Front : record.Base64Back) = FromAnsi(text, std::strlen(text));
    std::free(text);
  }
  FaceImage& face = front ? record.FrontFace : record.BackFace;
  face.bitmap = std::move(bitmap);
  face.jpeg = std::move(jpeg);
}

}  // namespace

int RunCardImagePipeline(void* library, const std::wstring& folder, CardRecord& record,
                         CardKind kind) {
  if (!FacesAvailable()) return 0;
  const CardFaces faces = CardFacesFromRecord(record, kind);
  if (faces.front == nullptr) return 0;
  SaveFace(library, faces, true, folder, record);
  SaveFace(library, faces, false, folder, record);
  return 0;
}

bool BitmapToJpeg(const uint8_t* bitmap, int32_t bitmapLength, uint8_t* output, int32_t& size,
                  int32_t quality) {
  if (!FacesAvailable()) {
    size = 0;
    return false;
  }
  if (bitmap == nullptr || bitmapLength <= 0 || output == nullptr || size <= 0) return false;
  std::vector<uint8_t> jpeg;
  EncodeJpeg(bitmap, static_cast<size_t>(bitmapLength), quality, jpeg);
  const auto length = static_cast<int32_t>(jpeg.size());
  if (size < length) {
    size = length;
    return false;
  }
  if (length > 0) std::memcpy(output, jpeg.data(), jpeg.size());
  size = length;
  return true;
}

char* PhotoToJpegBase64(CardRecord& record) {
  int32_t length = kJpgDataSize;
  const bool converted =
      BitmapToJpeg(record.BMPData, kBMPDataSize, record.JpgData, length, kPhotoJpegQuality);
  if (converted) record.JpgLength = length;
  if (!converted || length <= 0) return nullptr;
  return Base64Alloc(record.JpgData, static_cast<size_t>(length));
}

std::vector<uint8_t> MakePrintFaceImage(void* library, const CardRecord& record, CardKind kind,
                                        bool front, bool jpeg, int dpi) {
  const CardFaces faces = CardFacesFromRecord(record, kind);
  std::vector<uint8_t> bitmap = DrawRecordFace(library, faces, front, record, dpi);
  if (!jpeg || bitmap.empty()) return bitmap;
  std::vector<uint8_t> encoded;
  if (!EncodeJpeg(bitmap.data(), bitmap.size(), kPrintJpegQuality, encoded)) return {};
  SetJpegResolution(encoded, dpi);
  return encoded;
}

}  // namespace idmod
