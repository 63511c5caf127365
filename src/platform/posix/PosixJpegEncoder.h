// JPEG for the photo and the faces on Linux, by libjpeg-turbo.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace idmod {

// The JPEG of the picture in the bytes of an uncompressed 24-bit bitmap file (bottom-up, as the
// faces and the card photo are) at `quality` (1 to 100); false and `jpeg` left empty for bytes
// that are not such a file or a quality outside that range.
bool EncodeJpegFromBitmapFile(const uint8_t* bitmapFile, size_t length, int quality,
                              std::vector<uint8_t>& jpeg);

}  // namespace idmod
