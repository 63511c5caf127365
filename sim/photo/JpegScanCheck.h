// Checks an entropy-coded scan before it reaches the JPEG decoder, which would otherwise turn a
// cut-off or garbled scan into a picture without complaint.
#pragma once

#include <cstddef>
#include <cstdint>

namespace idmod::photo {

// True when the scan is exactly one complete baseline scan of a width x height three-component
// picture coded with the standard Huffman tables at the quality's sampling: every block decodes,
// every dequantised coefficient stays within what 8-bit samples produce, the last byte is padded
// with 1-bits, 0xFF bytes are stuffed, and no byte follows.
bool IsCompleteScan(const uint8_t* scan, size_t size, int quality, int width, int height);

}  // namespace idmod::photo
