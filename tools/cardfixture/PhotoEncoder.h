// Encodes a picture into the compressed photo format that the simulated WltRS.dll decodes: a
// 12-byte header and the entropy-coded scan of a baseline JPEG (see sim/photo/README.md).
#pragma once

#include <cstdint>
#include <vector>

#include "RgbImage.h"

namespace idmod::cardfixture {

struct EncodedPhoto {
  std::vector<uint8_t> block;  // header and scan, without the card's zero padding
  int quality = 0;
};

// The block at one quality (1..100); it may be larger than a card holds. False when the picture
// is not 102 x 126.
bool EncodePhotoAtQuality(const RgbImage& picture, int quality, EncodedPhoto& out);

// The block at the highest quality that fits into the card's 1024 bytes. False when the picture
// is not 102 x 126 or not even quality 1 fits.
bool EncodePhoto(const RgbImage& picture, EncodedPhoto& out);

}  // namespace idmod::cardfixture
