// A libidmod.so built without the faces library (src/platform/posix/faces absent): a mode-1 read draws no
// faces and the photo gets no JPEG form (GetJpgData and the JPEG Base64 text deliver nothing),
// there are no faces for print, and everything else reads as usual. The full build uses
// PosixCardImagePipeline.cpp and PosixJpegConversion.cpp instead.
#include "core/imaging/CardImagePipeline.h"
#include "core/imaging/JpegConversion.h"
#include "core/imaging/PrintFaceImage.h"

namespace idmod {

struct PipelineBuffers {};

void PipelineBuffersDelete::operator()(PipelineBuffers* buffers) const { delete buffers; }

PipelineBuffersPtr MakePipelineBuffers() { return PipelineBuffersPtr(new PipelineBuffers); }

int RunCardImagePipeline(PipelineBuffers&, void*, const std::wstring&, CardRecord&, CardKind) {
  return 0;
}

bool BitmapToJpeg(const uint8_t*, int32_t, uint8_t*, int32_t& size, int32_t) {
  size = 0;
  return false;
}

char* PhotoToJpegBase64(CardRecord&) { return nullptr; }

std::vector<uint8_t> MakePrintFaceImage(void*, const CardRecord&, CardKind, bool, bool, int) {
  return {};
}

}  // namespace idmod
