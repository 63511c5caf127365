// A libidmod.so built without the faces library (src/platform/posix/faces absent): there is no
// canvas and no JPEG encoder, so a mode-1 read draws no faces, the photo gets no JPEG form
// (GetJpgData and the JPEG Base64 text deliver nothing), there are no faces for print, and
// everything else reads as usual.
#include "platform/FaceCanvas.h"

namespace idmod {

std::unique_ptr<FaceCanvas> OpenFaceTemplate(void*, int) { return nullptr; }

std::unique_ptr<FaceCanvas> OpenPrintCanvas(int, int) { return nullptr; }

bool FindPrintTemplate(void*, int, const uint8_t*&, size_t&) { return false; }

bool EncodeJpeg(const FaceRows&, int, std::vector<uint8_t>& jpeg) {
  jpeg.clear();
  return false;
}

bool FacesAvailable() { return false; }

}  // namespace idmod
