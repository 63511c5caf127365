#include "core/faces/PrintFaceRaster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "core/faces/BitmapFileFormat.h"

#include "core/faces/StbJpeg.h"

namespace idmod {

namespace {

struct StbImageFree {
  void operator()(unsigned char* pixels) const { stbi_image_free(pixels); }
};

struct Tap {
  int source;
  float weight;
};

// For each target pixel, the source pixels it is made of with their weights (summing to 1):
// the overlapped source pixels when shrinking, the two nearest centres when enlarging.
std::vector<std::vector<Tap>> ResampleTaps(int sourceSize, int targetSize) {
  std::vector<std::vector<Tap>> taps(static_cast<size_t>(targetSize));
  const double ratio = static_cast<double>(sourceSize) / targetSize;
  for (int i = 0; i < targetSize; ++i) {
    std::vector<Tap>& list = taps[static_cast<size_t>(i)];
    if (ratio >= 1.0) {
      const double start = i * ratio;
      const double end = std::min<double>((i + 1) * ratio, sourceSize);
      for (int j = static_cast<int>(start); j < sourceSize && j < end; ++j) {
        const double overlap = std::min<double>(j + 1, end) - std::max<double>(j, start);
        if (overlap > 0) list.push_back({j, static_cast<float>(overlap / (end - start))});
      }
    } else {
      const double centre = (i + 0.5) * ratio - 0.5;
      const int below = static_cast<int>(std::floor(centre));
      const float t = static_cast<float>(centre - below);
      list.push_back({std::clamp(below, 0, sourceSize - 1), 1.0f - t});
      list.push_back({std::clamp(below + 1, 0, sourceSize - 1), t});
    }
  }
  return taps;
}

uint8_t Channel(float value) {
  return static_cast<uint8_t>(std::clamp(static_cast<int>(std::lround(value)), 0, 255));
}

bool IsKey(const uint8_t* bgr) {
  return bgr[0] == kKeyColourBlue && bgr[1] == kKeyColourGreen && bgr[2] == kKeyColourRed;
}

void PutLittleEndian(uint8_t* bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

bool ScalePrintTemplate(const uint8_t* jpeg, size_t length, const FaceRows& rows) {
  if (jpeg == nullptr || length == 0 || length > 0x7FFFFFFF || rows.width <= 0 ||
      rows.height <= 0) {
    return false;
  }
  int width = 0;
  int height = 0;
  int components = 0;
  std::unique_ptr<unsigned char, StbImageFree> rgb(
      stbi_load_from_memory(jpeg, static_cast<int>(length), &width, &height, &components, 3));
  if (!rgb || width <= 0 || height <= 0) return false;
  const auto across = ResampleTaps(width, rows.width);
  const auto down = ResampleTaps(height, rows.height);
  // Across first, into rows of the target's width and the source's height.
  std::vector<float> wide(static_cast<size_t>(rows.width) * height * 3);
  for (int y = 0; y < height; ++y) {
    const unsigned char* source = rgb.get() + static_cast<size_t>(y) * width * 3;
    float* target = wide.data() + static_cast<size_t>(y) * rows.width * 3;
    for (int x = 0; x < rows.width; ++x) {
      float sum[3] = {0, 0, 0};
      for (const Tap& tap : across[static_cast<size_t>(x)]) {
        const unsigned char* pixel = source + static_cast<size_t>(tap.source) * 3;
        for (int c = 0; c < 3; ++c) sum[c] += tap.weight * pixel[c];
      }
      std::memcpy(target + static_cast<size_t>(x) * 3, sum, sizeof sum);
    }
  }
  for (int y = 0; y < rows.height; ++y) {
    uint8_t* target = rows.top + y * rows.stride;
    for (int x = 0; x < rows.width; ++x, target += rows.bytesPerPixel) {
      float sum[3] = {0, 0, 0};
      for (const Tap& tap : down[static_cast<size_t>(y)]) {
        const float* pixel = wide.data() + (static_cast<size_t>(tap.source) * rows.width + x) * 3;
        for (int c = 0; c < 3; ++c) sum[c] += tap.weight * pixel[c];
      }
      // stb gives red, green, blue; the rows hold blue, green, red.
      target[0] = Channel(sum[2]);
      target[1] = Channel(sum[1]);
      target[2] = Channel(sum[0]);
    }
  }
  return true;
}

void LayPrintPhoto(const KeyedPhoto& photo, const PrintPhotoBox& box, const FaceRows& rows) {
  if (photo.width <= 0 || photo.height <= 0 || box.width <= 0 || box.height <= 0 ||
      photo.pixels.size() < static_cast<size_t>(photo.width) * photo.height * 3) {
    return;
  }
  const double ratioX = static_cast<double>(photo.width) / box.width;
  const double ratioY = static_cast<double>(photo.height) / box.height;
  const int firstY = std::max(0, box.y);
  const int endY = std::min(rows.height, box.y + box.height);
  const int firstX = std::max(0, box.x);
  const int endX = std::min(rows.width, box.x + box.width);
  for (int y = firstY; y < endY; ++y) {
    const double v = (y - box.y + 0.5) * ratioY - 0.5;
    const int row = static_cast<int>(std::floor(v));
    const float ty = static_cast<float>(v - row);
    const int rowTaps[2] = {std::clamp(row, 0, photo.height - 1),
                            std::clamp(row + 1, 0, photo.height - 1)};
    const float rowWeights[2] = {1.0f - ty, ty};
    uint8_t* target =
        rows.top + y * rows.stride + static_cast<ptrdiff_t>(firstX) * rows.bytesPerPixel;
    for (int x = firstX; x < endX; ++x, target += rows.bytesPerPixel) {
      const double u = (x - box.x + 0.5) * ratioX - 0.5;
      const int column = static_cast<int>(std::floor(u));
      const float tx = static_cast<float>(u - column);
      const int columnTaps[2] = {std::clamp(column, 0, photo.width - 1),
                                 std::clamp(column + 1, 0, photo.width - 1)};
      const float columnWeights[2] = {1.0f - tx, tx};
      float sum[3] = {0, 0, 0};
      float cover = 0;
      for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 2; ++c) {
          const uint8_t* pixel =
              photo.pixels.data() +
              (static_cast<size_t>(rowTaps[r]) * photo.width + columnTaps[c]) * 3;
          if (IsKey(pixel)) continue;
          const float weight = rowWeights[r] * columnWeights[c];
          for (int k = 0; k < 3; ++k) sum[k] += weight * pixel[k];
          cover += weight;
        }
      }
      for (int k = 0; k < 3; ++k) target[k] = Channel(sum[k] + (1.0f - cover) * target[k]);
    }
  }
}

std::vector<uint8_t> PrintBitmapFile(const FaceRows& rows, int dpi) {
  constexpr int kBitsPerPixel = 24;
  const BitmapFileLayout layout = MakeBitmapFileLayout(kBitsPerPixel, rows.width, rows.height);
  std::vector<uint8_t> file(static_cast<size_t>(layout.fileSize), 0);
  const auto fileHeader = BitmapFileHeaderBytes(layout);
  auto infoHeader = FaceBitmapInfoHeaderBytes(layout, rows.width, rows.height);
  // Pixels per metre, both ways.
  const uint32_t perMetre = static_cast<uint32_t>((dpi * 10000 + 127) / 254);
  PutLittleEndian(infoHeader.data() + 24, perMetre);
  PutLittleEndian(infoHeader.data() + 28, perMetre);
  std::memcpy(file.data(), fileHeader.data(), fileHeader.size());
  std::memcpy(file.data() + fileHeader.size(), infoHeader.data(), infoHeader.size());
  const size_t rowBytes = static_cast<size_t>(BitmapRowSize(kBitsPerPixel, rows.width));
  for (int y = 0; y < rows.height; ++y) {
    const uint8_t* source = rows.top + y * rows.stride;
    uint8_t* target =
        file.data() + layout.pixelOffset + static_cast<size_t>(rows.height - 1 - y) * rowBytes;
    for (int x = 0; x < rows.width; ++x, source += rows.bytesPerPixel, target += 3) {
      target[0] = source[0];
      target[1] = source[1];
      target[2] = source[2];
    }
  }
  return file;
}

void SetJpegResolution(std::vector<uint8_t>& jpeg, int dpi) {
  static const uint8_t kJfif[] = {0xFF, 0xD8, 0xFF, 0xE0};
  if (jpeg.size() < 18 || std::memcmp(jpeg.data(), kJfif, sizeof kJfif) != 0 ||
      std::memcmp(jpeg.data() + 6, "JFIF", 5) != 0) {
    return;
  }
  jpeg[13] = 1;  // dots per inch
  jpeg[14] = jpeg[16] = static_cast<uint8_t>(dpi >> 8);
  jpeg[15] = jpeg[17] = static_cast<uint8_t>(dpi & 0xFF);
}

}  // namespace idmod
