// Baseline JPEG decoded from memory by stb (Debian's libstb-dev), configured once for each of its
// users: the faces' print templates and the simulated photo decoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace idmod {

struct DecodedPixelsFree {
  void operator()(unsigned char* pixels) const;
};

struct DecodedJpeg {
  // Red, green and blue for each pixel, rows from the top, unpadded; null when the bytes did not
  // decode.
  std::unique_ptr<unsigned char, DecodedPixelsFree> rgb;
  int width = 0;
  int height = 0;
};

DecodedJpeg DecodeJpegRgb(const uint8_t* jpeg, size_t length);

}  // namespace idmod
