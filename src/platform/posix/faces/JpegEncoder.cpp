// EncodeJpeg with libjpeg-turbo, at the quality asked (wine's GDI+ ignores it).
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <optional>
// libjpeg's header needs FILE declared first.
#include <jpeglib.h>

#include "core/faces/PhotoRules.h"
#include "platform/FaceCanvas.h"

namespace idmod {

namespace {

// libjpeg ends the process on an error unless its handler jumps back out.
struct JumpingErrors {
  jpeg_error_mgr manager;
  std::jmp_buf back;
};

void JumpBack(j_common_ptr codec) {
  std::longjmp(reinterpret_cast<JumpingErrors*>(codec->err)->back, 1);
}

void Silent(j_common_ptr) {}

// Plain C state only between setjmp and longjmp: no destructor is skipped by the jump.
bool Compress(const uint8_t* bitmapFile, const PhotoPixels& pixels, int quality,
              unsigned char** output, unsigned long* outputSize) {
  jpeg_compress_struct codec;
  JumpingErrors errors;
  codec.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = JumpBack;
  errors.manager.output_message = Silent;
  if (setjmp(errors.back) != 0) {
    jpeg_destroy_compress(&codec);
    return false;
  }
  jpeg_create_compress(&codec);
  jpeg_mem_dest(&codec, output, outputSize);
  codec.image_width = static_cast<JDIMENSION>(pixels.width);
  codec.image_height = static_cast<JDIMENSION>(pixels.height);
  codec.input_components = 3;
  // The bitmap's own byte order, blue first.
  codec.in_color_space = JCS_EXT_BGR;
  jpeg_set_defaults(&codec);
  jpeg_set_quality(&codec, quality, TRUE);
  jpeg_start_compress(&codec, TRUE);
  while (codec.next_scanline < codec.image_height) {
    // Bitmap rows run bottom-up.
    const size_t fromBottom = static_cast<size_t>(pixels.height) - 1 - codec.next_scanline;
    JSAMPROW row =
        const_cast<JSAMPROW>(bitmapFile + pixels.pixelOffset + fromBottom * pixels.rowBytes);
    jpeg_write_scanlines(&codec, &row, 1);
  }
  jpeg_finish_compress(&codec);
  jpeg_destroy_compress(&codec);
  return true;
}

}  // namespace

bool EncodeJpeg(const uint8_t* bitmapFile, size_t length, int quality, std::vector<uint8_t>& jpeg) {
  jpeg.clear();
  if (quality < 1 || quality > 100) return false;
  const std::optional<PhotoPixels> pixels = UsablePhotoPixels(bitmapFile, length);
  if (!pixels) return false;
  unsigned char* output = nullptr;
  unsigned long outputSize = 0;
  const bool compressed = Compress(bitmapFile, *pixels, quality, &output, &outputSize);
  if (compressed && output != nullptr) jpeg.assign(output, output + outputSize);
  std::free(output);
  return compressed && !jpeg.empty();
}

}  // namespace idmod
