// The card-image pipeline on Linux: each face drawn by the cairo drawer into the bytes of its
// bitmap file, saved beside the library under the kind's face file name, encoded as "front.jpg"
// or "back.jpg" by libjpeg-turbo, and kept in the record with its Base64 text.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/faces/CardFaces.h"
#include "core/imaging/Base64.h"
#include "core/imaging/CardImagePipeline.h"
#include "platform/posix/FileDescriptor.h"
#include "platform/posix/PosixFaceDrawer.h"
#include "platform/posix/PosixJpegEncoder.h"
#include "core/shell/HostText.h"

namespace idmod {

// Each face is drawn into vectors of its own size, so there are no work buffers to keep.
struct PipelineBuffers {};

void PipelineBuffersDelete::operator()(PipelineBuffers* buffers) const { delete buffers; }

PipelineBuffersPtr MakePipelineBuffers() { return PipelineBuffersPtr(new PipelineBuffers); }

namespace {

constexpr int kFaceJpegQuality = 100;

bool HoldsDecodedPhoto(const CardRecord& record) {
  return record.BMPData[0] == 'B' && record.BMPData[1] == 'M';
}

// As on Windows, both files are written whatever came out: a face that could not be drawn or
// encoded leaves an empty file, never an earlier card's.
void SaveFace(const CardFaces& faces, bool front, const CardRecord& record,
              const std::wstring& folder, std::u16string& base64Field, FaceImage& face) {
  const bool withPhoto = HoldsDecodedPhoto(record);
  std::vector<uint8_t> bitmap = DrawFaceBitmapFile(
      faces, front, withPhoto ? record.BMPData : nullptr, withPhoto ? kBMPDataSize : 0);
  const std::u16string& name = front ? faces.frontFileName : faces.backFileName;
  // The face's own bytes, which nothing else changes meanwhile: written without a copy.
  WriteFileOver(JoinPath(folder, AsWide(name)), bitmap.data(), bitmap.size());
  std::vector<uint8_t> jpeg;
  if (!bitmap.empty()) {
    EncodeJpegFromBitmapFile(bitmap.data(), bitmap.size(), kFaceJpegQuality, jpeg);
  }
  WriteFileOver(JoinPath(folder, front ? L"front.jpg" : L"back.jpg"), jpeg.data(), jpeg.size());
  if (char* text = Base64Alloc(jpeg.data(), jpeg.size())) {
    base64Field = FromAnsi(text, std::strlen(text));
    std::free(text);
  }
  face.bitmap = std::move(bitmap);
  face.jpeg = std::move(jpeg);
}

}  // namespace

int RunCardImagePipeline(PipelineBuffers&, void*, const std::wstring& folder, CardRecord& record,
                         CardKind kind) {
  const CardFaces faces = CardFacesFromRecord(record, kind);
  if (faces.front == nullptr) return 0;
  SaveFace(faces, true, record, folder, record.Base64Front, record.FrontFace);
  SaveFace(faces, false, record, folder, record.Base64Back, record.BackFace);
  return 0;
}

}  // namespace idmod
