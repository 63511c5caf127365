/*
 * Compresses a picture to JPEG, strips the headers and end marker, and puts a short header in
 * front of the remaining scan. The search for a fitting photo repeats this from quality 100
 * downwards.
 */
#include "PhotoEncoder.h"

#include <stb_image_write.h>

#include <algorithm>

#include "JpegHeaders.h"
#include "PhotoBitmap.h"
#include "WltHeader.h"

namespace idmod::cardfixture {
namespace {

// stb delivers the JPEG in pieces, so each call appends to the vector passed as context.
void AppendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  const auto* bytes = static_cast<const uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

bool EncodePhotoAtQuality(const RgbImage& picture, int quality, EncodedPhoto& out) {
  if (picture.width != photo::kPhotoWidth || picture.height != photo::kPhotoHeight || quality < 1 ||
      quality > 100) {
    return false;
  }
  std::vector<uint8_t> jpeg;
  if (!stbi_write_jpg_to_func(AppendBytes, &jpeg, picture.width, picture.height, 3,
                              picture.pixels.data(), quality)) {
    return false;
  }
  // The decoder rebuilds the headers, so they must be exactly the ones the writer produced.
  const auto headers = photo::BuildJpegHeaders(quality, picture.width, picture.height);
  const size_t tail = photo::kJpegEndOfImage.size();
  // The size test comes first: it keeps both comparisons inside the data and the subtraction below
  // from wrapping.
  if (jpeg.size() < headers.size() + tail ||
      !std::equal(headers.begin(), headers.end(), jpeg.begin()) ||
      !std::equal(photo::kJpegEndOfImage.begin(), photo::kJpegEndOfImage.end(), jpeg.end() - 2)) {
    return false;
  }
  const size_t scanSize = jpeg.size() - headers.size() - tail;
  if (scanSize > 0xFFFF) return false;
  photo::WltHeader header;
  header.quality = quality;
  header.width = picture.width;
  header.height = picture.height;
  header.payloadSize = scanSize;
  out.quality = quality;
  // The block needs its header bytes before WriteWltHeader can fill them in place; the scan then
  // follows. With 12 header bytes, 1012 of the card's 1024 remain for the scan.
  out.block.assign(photo::kWltHeaderSize, 0);
  photo::WriteWltHeader(header, out.block.data());
  out.block.insert(out.block.end(), jpeg.begin() + headers.size(), jpeg.end() - tail);
  return true;
}

bool EncodePhoto(const RgbImage& picture, EncodedPhoto& out) {
  // The size does not fall strictly with the quality, so every quality is tried from the top.
  for (int quality = 100; quality >= 1; --quality) {
    EncodedPhoto candidate;
    // A failure here ends the search, whereas a block that is merely too large leads to the next
    // lower quality.
    if (!EncodePhotoAtQuality(picture, quality, candidate)) return false;
    if (candidate.block.size() <= photo::kWltBlockSize) {
      out = std::move(candidate);
      return true;
    }
  }
  return false;
}

}  // namespace idmod::cardfixture
