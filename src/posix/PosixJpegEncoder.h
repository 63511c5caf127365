// JPEG for the photo and the faces on Linux, by libjpeg-turbo.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace idmod {

// The JPEG of the picture in the bytes of a 24-bit bitmap file at `quality` (1 to 100); false and
// `jpeg` left empty for bytes that are not such a file.
bool EncodeJpegFromBitmapFile(const uint8_t* bitmapFile, size_t length, int quality,
                              std::vector<uint8_t>& jpeg);

}  // namespace idmod
