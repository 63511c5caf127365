/*
 * Writes the JPEG segments for a quality and picture size into a fixed array, and joins them with
 * a scan and the end marker into a file. Quality and size change byte values but never a segment's
 * length, so the scan starts at the same offset in each file. ByteWriter carries the position from
 * one segment to the next, so the order of the calls is the order in the file.
 */
#include "JpegHeaders.h"

#include <algorithm>
#include <cstring>

#include "JpegStandardTables.h"

namespace idmod::photo {
namespace {

// Does not check bounds: the caller's buffer must hold everything that is put.
class ByteWriter {
 public:
  explicit ByteWriter(uint8_t* out) : out_(out) {}
  void Put(uint8_t byte) { out_[pos_++] = byte; }
  void Put(std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) Put(b);
  }
  // JPEG stores 16-bit values high byte first: 126 becomes 00 7E.
  void PutU16(int value) {
    Put(static_cast<uint8_t>(value >> 8));
    Put(static_cast<uint8_t>(value));
  }
  template <typename It>
  void Put(It begin, It end) {
    for (; begin != end; ++begin) Put(*begin);
  }

 private:
  uint8_t* out_;
  size_t pos_ = 0;
};

// The high half of classAndId is 0 for DC and 1 for AC, the low half is the table number that SOS
// refers to.
void PutHuffmanTable(ByteWriter& w, uint8_t classAndId, const HuffmanTable& table) {
  w.Put(classAndId);
  w.Put(table.counts.begin(), table.counts.end());
  w.Put(table.symbols, table.symbols + table.symbolCount);
}

}  // namespace

// The segments must fill the array exactly: 2 + 18 + 134 + 19 + 420 + 14 = 607 bytes.
std::array<uint8_t, kJpegHeadersSize> BuildJpegHeaders(int quality, int width, int height) {
  std::array<uint8_t, kJpegHeadersSize> out{};
  ByteWriter w(out.data());
  w.Put({0xFF, 0xD8});
  // JFIF 1.1, no density unit, 1:1 aspect, no thumbnail.
  w.Put({0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01,
         0x00, 0x00});
  const auto luminance = LuminanceQuantTable(quality);
  const auto chrominance = ChrominanceQuantTable(quality);
  // The length 0x0084 is 132: 2 for itself and 1 + 64 for each of the two tables.
  w.Put({0xFF, 0xDB, 0x00, 0x84, 0x00});
  w.Put(luminance.begin(), luminance.end());
  w.Put(0x01);
  w.Put(chrominance.begin(), chrominance.end());
  // SOF0: 8-bit samples, three components; luminance sampling 2x2 or 1x1, chroma 1x1.
  w.Put({0xFF, 0xC0, 0x00, 0x11, 0x08});
  w.PutU16(height);
  w.PutU16(width);
  w.Put({0x03, 0x01, static_cast<uint8_t>(UsesChromaSubsampling(quality) ? 0x22 : 0x11), 0x00, 0x02,
         0x11, 0x01, 0x03, 0x11, 0x01});
  // One DHT segment with all four tables.
  w.Put({0xFF, 0xC4, 0x01, 0xA2});
  PutHuffmanTable(w, 0x00, LuminanceDcTable());
  PutHuffmanTable(w, 0x10, LuminanceAcTable());
  PutHuffmanTable(w, 0x01, ChrominanceDcTable());
  PutHuffmanTable(w, 0x11, ChrominanceAcTable());
  // SOS: all three components, full spectral range.
  w.Put({0xFF, 0xDA, 0x00, 0x0C, 0x03, 0x01, 0x00, 0x02, 0x11, 0x03, 0x11, 0x00, 0x3F, 0x00});
  return out;
}

std::vector<uint8_t> AssembleJpeg(int quality, int width, int height, const uint8_t* scan,
                                  size_t scanSize) {
  const auto headers = BuildJpegHeaders(quality, width, height);
  const size_t headerSize = headers.size();
  std::vector<uint8_t> jpeg(headerSize + scanSize + kJpegEndOfImage.size());
  std::copy(headers.begin(), headers.end(), jpeg.begin());
  // With an empty scan the pointer may be null, which memcpy does not allow.
  if (scanSize > 0) std::memcpy(jpeg.data() + headerSize, scan, scanSize);
  std::copy(kJpegEndOfImage.begin(), kJpegEndOfImage.end(), jpeg.end() - kJpegEndOfImage.size());
  return jpeg;
}

}  // namespace idmod::photo
