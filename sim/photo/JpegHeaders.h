// The fixed part of the baseline JPEG behind a compressed photo: everything in front of the
// entropy-coded scan (SOI, JFIF APP0, DQT, SOF0, DHT, SOS) and the closing EOI. Only the quality
// and the picture size vary, so a block stores neither and the decoder rebuilds them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace idmod::photo {

constexpr size_t kJpegHeadersSize = 607;
constexpr std::array<uint8_t, 2> kJpegEndOfImage = {0xFF, 0xD9};

// The header bytes exactly as the encoder writes them, for a quality of 1..100 and a size of
// 1..65535 in each direction.
std::array<uint8_t, kJpegHeadersSize> BuildJpegHeaders(int quality, int width, int height);

// A complete JPEG file: the headers, the scan and EOI.
std::vector<uint8_t> AssembleJpeg(int quality, int width, int height, const uint8_t* scan,
                                  size_t scanSize);

}  // namespace idmod::photo
