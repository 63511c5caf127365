// A picture in memory: top-down rows of red-green-blue triples, no padding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace idmod::cardfixture {

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;

  RgbImage() = default;
  RgbImage(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h * 3) {}
  uint8_t* At(int x, int y) { return pixels.data() + (static_cast<size_t>(y) * width + x) * 3; }
  const uint8_t* At(int x, int y) const {
    return pixels.data() + (static_cast<size_t>(y) * width + x) * 3;
  }
};

}  // namespace idmod::cardfixture
