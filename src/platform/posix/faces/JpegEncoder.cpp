// EncodeJpeg with libjpeg-turbo from the canvas's own rows, at the quality asked (wine's GDI+
// ignores it).
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
// libjpeg's header needs FILE declared first.
#include <jpeglib.h>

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

// Plain C state only between setjmp and longjmp: no destructor is skipped by the jump. `*output`
// is the caller's buffer of `*outputSize` bytes; libjpeg replaces it with one of its own (which
// the caller frees) when the JPEG does not fit.
bool Compress(const FaceRows& rows, int quality, unsigned char** output,
              unsigned long* outputSize) {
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
  codec.image_width = static_cast<JDIMENSION>(rows.width);
  codec.image_height = static_cast<JDIMENSION>(rows.height);
  codec.input_components = rows.bytesPerPixel;
  // The canvas's own byte order, blue first, with the fourth byte of a 4-byte pixel left out.
  codec.in_color_space = rows.bytesPerPixel == 4 ? JCS_EXT_BGRX : JCS_EXT_BGR;
  jpeg_set_defaults(&codec);
  jpeg_set_quality(&codec, quality, TRUE);
  jpeg_start_compress(&codec, TRUE);
  while (codec.next_scanline < codec.image_height) {
    JSAMPROW row = rows.top + rows.stride * static_cast<ptrdiff_t>(codec.next_scanline);
    jpeg_write_scanlines(&codec, &row, 1);
  }
  jpeg_finish_compress(&codec);
  jpeg_destroy_compress(&codec);
  return true;
}

}  // namespace

bool EncodeJpeg(const FaceRows& rows, int quality, std::vector<uint8_t>& jpeg) {
  jpeg.clear();
  if (quality < 1 || quality > 100 || rows.top == nullptr || rows.width <= 0 || rows.height <= 0 ||
      (rows.bytesPerPixel != 3 && rows.bytesPerPixel != 4)) {
    return false;
  }
  // Room for the JPEG of a face at the highest quality, so that libjpeg writes straight into it.
  jpeg.resize(static_cast<size_t>(rows.width) * static_cast<size_t>(rows.height) + 4096);
  unsigned char* output = jpeg.data();
  unsigned long outputSize = jpeg.size();
  const bool compressed = Compress(rows, quality, &output, &outputSize);
  if (output != jpeg.data()) {
    if (compressed) jpeg.assign(output, output + outputSize);
    std::free(output);
  } else {
    jpeg.resize(compressed ? outputSize : 0);
  }
  if (!compressed) jpeg.clear();
  return compressed && !jpeg.empty();
}

}  // namespace idmod
