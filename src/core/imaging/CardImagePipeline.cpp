#include "core/imaging/CardImagePipeline.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "core/faces/CardFaces.h"
#include "core/faces/FaceDrawer.h"
#include "core/imaging/Base64.h"
#include "core/imaging/JpegConversion.h"
#include "core/files/BlockFile.h"
#include "platform/HostText.h"

namespace idmod {
namespace {

constexpr int32_t kWorkBufferSize = 0x100000;

// A zero-filled working buffer. Taken already zeroed, so that the pages a face never reaches
// are not written at all.
class ZeroedBuffer {
 public:
  ZeroedBuffer() : bytes_(static_cast<uint8_t*>(std::calloc(kWorkBufferSize, 1)), &std::free) {
    if (!bytes_) throw std::bad_alloc();
  }
  uint8_t* data() const { return bytes_.get(); }
  // Zeroes the first `count` bytes (bounded by the buffer's size).
  void ZeroFirst(int32_t count) {
    std::memset(bytes_.get(), 0, static_cast<size_t>(std::clamp(count, 0, kWorkBufferSize)));
  }

 private:
  std::unique_ptr<uint8_t, decltype(&std::free)> bytes_;
};

}  // namespace

struct PipelineBuffers {
  ZeroedBuffer face;
  ZeroedBuffer jpeg;
  ZeroedBuffer base64;
  int32_t faceSize = kWorkBufferSize;
  int32_t jpegSize = kWorkBufferSize;
  int32_t base64Size = kWorkBufferSize;

  // No step writes more bytes into its buffer than its size variable holds afterwards, so zeroing
  // that many leaves each buffer all zero again, as a refill of the whole megabyte would.
  void Clear() {
    face.ZeroFirst(faceSize);
    jpeg.ZeroFirst(jpegSize);
    base64.ZeroFirst(base64Size);
    faceSize = jpegSize = base64Size = kWorkBufferSize;
  }
};

void PipelineBuffersDelete::operator()(PipelineBuffers* buffers) const { delete buffers; }

PipelineBuffersPtr MakePipelineBuffers() { return PipelineBuffersPtr(new PipelineBuffers); }

namespace {

// Each step hands on the length the previous one left in its size variable,
// whatever became of that step.
// The face's own copy of the bytes its file receives: the work buffers serve the next face.
void KeepFace(const PipelineBuffers& work, bool drawn, bool converted, size_t jpegBytes,
              FaceImage& face) {
  if (drawn) {
    const size_t bitmapBytes = static_cast<size_t>(std::clamp(work.faceSize, 0, kWorkBufferSize));
    face.bitmap.assign(work.face.data(), work.face.data() + bitmapBytes);
  }
  if (converted) face.jpeg.assign(work.jpeg.data(), work.jpeg.data() + jpegBytes);
}

void SaveFace(const FaceDrawer& drawer, bool front, const std::wstring& jpegPath,
              std::u16string& base64Field, FaceImage& face, PipelineBuffers& work) {
  const int drawn = front ? drawer.SaveFront(work.face.data(), work.faceSize)
                          : drawer.SaveBack(work.face.data(), work.faceSize);
  const bool converted =
      BitmapToJpeg(work.face.data(), work.faceSize, work.jpeg.data(), work.jpegSize, 100);
  // A JPEG too large for its buffer reports the length it would need; never read past the
  // buffer for it.
  const size_t jpegBytes = static_cast<size_t>(std::clamp(work.jpegSize, 0, kWorkBufferSize));
  WriteBlockFile(work.jpeg.data(), jpegBytes, jpegPath);
  KeepFace(work, drawn == 1, converted, jpegBytes, face);
  char* text = reinterpret_cast<char*>(work.base64.data());
  if (Base64Into(work.jpeg.data(), jpegBytes, text, work.base64Size)) {
    base64Field = FromAnsi(text, static_cast<size_t>(work.base64Size - 1));
  }
}

bool HoldsDecodedPhoto(const CardRecord& record) {
  return record.BMPData[0] == 'B' && record.BMPData[1] == 'M';
}

}  // namespace

int RunCardImagePipeline(PipelineBuffers& work, void* library, const std::wstring& folder,
                         CardRecord& record, CardKind kind) {
  CardFaces faces = CardFacesFromRecord(record, kind);
  if (faces.front == nullptr) return 0;
  // The faces show this card's photo, taken from the record itself, or none when it did not
  // decode: never the photo of an earlier card that a photo file still holds.
  const FaceDrawer drawer(static_cast<HMODULE>(library), folder, std::move(faces),
                          HoldsDecodedPhoto(record)
                              ? PhotoFromBitmapFile(record.BMPData, kBMPDataSize)
                              : UniqueBitmap());

  SaveFace(drawer, true, folder + L"\\front.jpg", record.Base64Front, record.FrontFace, work);
  work.Clear();
  SaveFace(drawer, false, folder + L"\\back.jpg", record.Base64Back, record.BackFace, work);
  work.Clear();
  return 0;
}

}  // namespace idmod
