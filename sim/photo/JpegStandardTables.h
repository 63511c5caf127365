// The example tables of the JPEG standard (Annex K) that our photo format is fixed to: the four
// Huffman tables and the two quantisation tables scaled by a quality of 1..100.
#pragma once

#include <array>
#include <cstdint>

namespace idmod::photo {

struct HuffmanTable {
  std::array<uint8_t, 16> counts;  // number of codes of each length 1..16
  const uint8_t* symbols;
  int symbolCount;
};

const HuffmanTable& LuminanceDcTable();
const HuffmanTable& LuminanceAcTable();
const HuffmanTable& ChrominanceDcTable();
const HuffmanTable& ChrominanceAcTable();

// The quantisation tables for a quality of 1..100, in the zigzag order of a DQT segment. The
// scaling is the common one: 5000 / quality below 50, 200 - 2 * quality from 50 on, each entry
// rounded and kept within 1..255.
std::array<uint8_t, 64> LuminanceQuantTable(int quality);
std::array<uint8_t, 64> ChrominanceQuantTable(int quality);

// The encoder halves the chroma resolution in both directions (4:2:0) up to quality 90 and keeps
// it whole above, so the sampling follows from the quality alone.
inline bool UsesChromaSubsampling(int quality) { return quality <= 90; }

}  // namespace idmod::photo
